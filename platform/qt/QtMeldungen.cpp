#include "platform/qt/QtMeldungen.h"

#include <QApplication>
#include <QMessageBox>

namespace zyklora::plattform {

namespace {

// The boxes are modal and live on the one GUI thread: a plain count is enough.
int offeneBoxen = 0;

}  // namespace

int QtMeldungen::offen() {
    return offeneBoxen;
}

QtMeldungen::QtMeldungen(std::shared_ptr<Protokoll> protokoll, bool interaktiv)
    : protokoll_(std::move(protokoll)), interaktiv_(interaktiv) {}

void QtMeldungen::zeige(const std::string& text) {
    if (protokoll_) protokoll_->meldung(text);
    if (!interaktiv_) return;
    QMessageBox box(QMessageBox::Information, "Zyklora", QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("Meldung");
    ++offeneBoxen;
    struct Zaehler {
        ~Zaehler() { --offeneBoxen; }
    } zaehler;
    box.exec();
}

}  // namespace zyklora::plattform
