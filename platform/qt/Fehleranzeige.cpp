#include "platform/qt/Fehleranzeige.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Wert.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::plattform {

Fehleranzeige::Fehleranzeige(std::shared_ptr<Protokoll> protokoll, bool zeigen)
    : QWidget(nullptr, Qt::Tool),
      protokoll_(std::move(protokoll)),
      zeigen_(zeigen),
      liste_(new QTreeWidget(this)) {
    setObjectName("Fehlermelder");
    auto text = &sprachtextQt;
    setWindowTitle(text("Panel.ErrorsTitle", "Zyklora - error reports"));
    liste_->setObjectName("Fehlerliste");
    liste_->setHeaderLabels({text("Panel.ErrorTime", "Time"), text("Panel.ErrorNumber", "Number"),
                             text("Panel.ErrorDescription", "Description"),
                             text("Panel.ErrorSource", "Source"),
                             text("Panel.ErrorProcedure", "Procedure")});
    liste_->setRootIsDecorated(false);
    liste_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(liste_);
    // Panels run without a window manager: the display closes with a key of its own.
    auto* schliessen = new QPushButton(text("Panel.Close", "Close"), this);
    schliessen->setObjectName("Schliessen");
    connect(schliessen, &QPushButton::clicked, this, &QWidget::hide);
    layout->addWidget(schliessen, 0, Qt::AlignRight);
    resize(720, 240);
}

void Fehleranzeige::platzieren() {
    // The panel's resolution may have changed since the display was made: its key and text
    // follow it.
    const Bedienmass mass = Bedienmass::aktuell();
    setFont(mass.schrift(9));
    auto* schliessen = findChild<QPushButton*>("Schliessen");
    schliessen->setMinimumSize(0, 0);
    mass.dialogAnpassen(*this);
    // Over the rows of the panel window, right above its footer: the heading (machine, user)
    // and the footer keys stay in view, and a message box centred on the window stays clear.
    QWidget* fenster = Bedienmass::panelFenster();
    if (fenster == nullptr) {
        const QScreen* schirm = QGuiApplication::primaryScreen();
        if (schirm == nullptr) return;
        const QRect frei = schirm->availableGeometry();
        move(frei.center().x() - width() / 2, frei.bottom() - height() - 8);
        return;
    }
    const QWidget* fuss = fenster->findChild<QtFusszeile*>();
    const QWidget* kopf = fenster->findChild<QtHeader*>();
    const QRect innen = fenster->rect().translated(fenster->mapToGlobal(QPoint(0, 0)));
    const int unten = fuss->mapToGlobal(QPoint(0, 0)).y() - 4;
    const int oben = kopf != nullptr ? kopf->mapToGlobal(QPoint(0, kopf->height())).y() + 4
                                     : innen.top();
    const int breite = std::min(mass.pixel(720), innen.width() - 16);
    // Room for a few reports above its key, as far as the rows leave it.
    const int wenigstens = schliessen->minimumHeight() + mass.pixel(80);
    const int hoehe =
        std::clamp((unten - oben) / 3, wenigstens, std::max(wenigstens, mass.pixel(240)));
    setGeometry(innen.center().x() - breite / 2, unten - hoehe, breite, hoehe);
}

void Fehleranzeige::ErrMessage(double nummer, const std::string& beschreibung,
                               const std::string& quelle, const std::string& prozedur,
                               bool ersteMeldung) {
    Protokoll::Fehlerbericht bericht{Protokoll::jetzt(), nummer,      beschreibung, quelle,
                                     prozedur,           ersteMeldung};
    if (protokoll_) protokoll_->fehler(bericht);
    // The log and the report stay in English with their details, for whoever maintains the
    // panel; the operator reads what the number means in the active language. A number the
    // tables do not know keeps the description it came with.
    const std::string nummerText = Wert(nummer).alsString();
    auto* zeile = new QTreeWidgetItem(
        {QString::fromStdString(bericht.zeit), QString::fromStdString(nummerText),
         sprachtextQt("Panel.Error" + nummerText, beschreibung), QString::fromStdString(quelle),
         QString::fromStdString(prozedur)});
    liste_->addTopLevelItem(zeile);
    liste_->scrollToItem(zeile);
    if (zeigen_ && !isVisible()) {
        platzieren();
        show();
    }
}

void Fehleranzeige::CloseMe() {
    close();
}

}  // namespace zyklora::plattform
