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

bool QtMeldungen::frage(const std::string& text) {
    if (!interaktiv_) {
        if (protokoll_)
            protokoll_->meldung(text + (antwortOhneBediener_ ? " - yes" : " - no"));
        return antwortOhneBediener_;
    }
    if (protokoll_) protokoll_->meldung(text);
    QMessageBox box(QMessageBox::Question, "Zyklora", QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setObjectName("Frage");
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace zyklora::plattform
