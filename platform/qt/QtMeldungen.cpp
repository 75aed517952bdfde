#include "platform/qt/QtMeldungen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/Plattform.h"

#include "platform/qt/Bedienmass.h"
#include "platform/qt/Pruefliste.h"

namespace zyklora::plattform {

namespace {

// The boxes are modal and live on the one GUI thread: a plain count is enough.
int offeneBoxen = 0;

// The box's parent: the panel's window, so that the box is centred over the page (a box
// without one sits where the window system puts it, on a panel without one the screen's corner).
QWidget* elternFenster() {
    if (QWidget* fenster = Bedienmass::panelFenster()) return fenster;
    return QApplication::activeWindow();
}

// Runs a box in its own event loop, counted as open meanwhile, its keys sized for a thumb.
int ausfuehren(QDialog& box) {
    Bedienmass::aktuell().dialogAnpassen(box);
    ++offeneBoxen;
    struct Zaehler {
        ~Zaehler() { --offeneBoxen; }
    } zaehler;
    return box.exec();
}

}  // namespace

int QtMeldungen::offen() {
    return offeneBoxen;
}

void QtMeldungen::knoepfeBeschriften(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, std::pair<const char*, const char*>> knoepfe[] = {
        {QMessageBox::Yes, {"Panel.Yes", "Yes"}},
        {QMessageBox::No, {"Panel.No", "No"}},
        {QMessageBox::Ok, {"Panel.OK", "OK"}}};
    for (const auto& [knopf, text] : knoepfe)
        if (QAbstractButton* k = box.button(knopf))
            k->setText(QString::fromStdString(sprachtext(text.first, text.second)));
}

void QtMeldungen::richtungSetzen(QWidget& dialog) {
    const Sprachtexte* texte = Plattform::instanz().sprachtexte();
    dialog.setLayoutDirection(texte != nullptr && texte->rechtsNachLinks() ? Qt::RightToLeft
                                                                            : Qt::LeftToRight);
}

QtMeldungen::QtMeldungen(std::shared_ptr<Protokoll> protokoll, bool interaktiv)
    : protokoll_(std::move(protokoll)), interaktiv_(interaktiv) {}

void QtMeldungen::zeige(const std::string& text) {
    if (protokoll_) protokoll_->meldung(text);
    if (!interaktiv_) return;
    QMessageBox box(QMessageBox::Information, "Zyklora", QString::fromStdString(text),
                    QMessageBox::Ok, elternFenster());
    box.setObjectName("Meldung");
    knoepfeBeschriften(box);
    ausfuehren(box);
}

bool QtMeldungen::frage(const std::string& text) {
    if (!interaktiv_) {
        if (protokoll_)
            protokoll_->meldung(text + (antwortOhneBediener_ ? " - yes" : " - no"));
        return antwortOhneBediener_;
    }
    if (protokoll_) protokoll_->meldung(text);
    QMessageBox box(QMessageBox::Question, "Zyklora", QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, elternFenster());
    box.setObjectName("Frage");
    knoepfeBeschriften(box);
    box.setDefaultButton(QMessageBox::No);
    return ausfuehren(box) == QMessageBox::Yes;
}

bool QtMeldungen::pruefen(const std::string& text, const std::vector<Pruefzeile>& zeilen) {
    const bool ja = !interaktiv_ && antwortOhneBediener_;
    if (protokoll_) {
        // The list stays in the log with what was decided about it, one line an element.
        protokoll_->meldung(text + (interaktiv_ ? "" : ja ? " - yes" : " - no"));
        for (const Pruefzeile& z : zeilen)
            protokoll_->meldung("  " + z.zeile + ": " + z.jetzt + " → " + z.neu +
                                (z.einheit.empty() ? "" : " " + z.einheit));
    }
    if (!interaktiv_) return ja;
    Pruefliste liste(elternFenster(), QString::fromStdString(text), zeilen);
    return ausfuehren(liste) == QDialog::Accepted;
}

}  // namespace zyklora::plattform
