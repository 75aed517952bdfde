#include "platform/qt/QtMeldungen.h"

#include <QApplication>
#include <QMessageBox>

namespace zyklora::plattform {

QtMeldungen::QtMeldungen(std::shared_ptr<Protokoll> protokoll, bool interaktiv)
    : protokoll_(std::move(protokoll)), interaktiv_(interaktiv) {}

void QtMeldungen::zeige(const std::string& text) {
    if (protokoll_) protokoll_->meldung(text);
    if (!interaktiv_) return;
    QMessageBox box(QMessageBox::Information, "Zyklora", QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("Meldung");
    box.exec();
}

}  // namespace zyklora::plattform
