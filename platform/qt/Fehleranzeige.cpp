#include "platform/qt/Fehleranzeige.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/Wert.h"

namespace zyklora::plattform {

Fehleranzeige::Fehleranzeige(std::shared_ptr<Protokoll> protokoll, bool zeigen)
    : QWidget(nullptr, Qt::Tool),
      protokoll_(std::move(protokoll)),
      zeigen_(zeigen),
      liste_(new QTreeWidget(this)) {
    setObjectName("Fehlermelder");
    setWindowTitle("Zyklora - error reports");
    liste_->setObjectName("Fehlerliste");
    liste_->setHeaderLabels({"Time", "Number", "Description", "Source", "Procedure"});
    liste_->setRootIsDecorated(false);
    liste_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(liste_);
    resize(720, 240);
}

void Fehleranzeige::ErrMessage(double nummer, const std::string& beschreibung,
                               const std::string& quelle, const std::string& prozedur,
                               bool ersteMeldung) {
    Protokoll::Fehlerbericht bericht{Protokoll::jetzt(), nummer,      beschreibung, quelle,
                                     prozedur,           ersteMeldung};
    if (protokoll_) protokoll_->fehler(bericht);
    auto* zeile = new QTreeWidgetItem(
        {QString::fromStdString(bericht.zeit), QString::fromStdString(Wert(nummer).alsString()),
         QString::fromStdString(beschreibung), QString::fromStdString(quelle),
         QString::fromStdString(prozedur)});
    liste_->addTopLevelItem(zeile);
    liste_->scrollToItem(zeile);
    if (zeigen_ && !isVisible()) show();
}

void Fehleranzeige::CloseMe() {
    close();
}

}  // namespace zyklora::plattform
