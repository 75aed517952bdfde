/*
 * Runs a modal dialog that edits one line of text with an on-screen keyboard. Keyboard signals go
 * straight into the line edit, which alone holds the text, and the dialog's accept or reject
 * decides whether the caller gets it.
 */
#include "platform/qt/Texteingabe.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/Bedienmass.h"
#include "platform/qt/Bildschirmtastatur.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::plattform {

Texteingabe::Texteingabe(QWidget* eltern, const QString& titel, const QString& text,
                         int hoechstens)
    : QDialog(eltern) {
    setObjectName("Texteingabe");
    setWindowTitle(titel);
    QtMeldungen::richtungSetzen(*this);
    const Bedienmass mass = Bedienmass::aktuell();
    setFont(mass.schrift(11));
    auto* spalte = new QVBoxLayout(this);
    auto* kopf = new QLabel(titel, this);
    kopf->setObjectName("Titel");
    spalte->addWidget(kopf);
    feld_ = new QLineEdit(text, this);
    feld_->setObjectName("Text");
    // Also cuts a longer starting text down to the limit, and holds for tapped and typed input
    // alike.
    feld_->setMaxLength(hoechstens);
    feld_->setMinimumHeight(mass.taste());
    spalte->addWidget(feld_);
    auto* tastatur = new Bildschirmtastatur(mass, this);
    connect(tastatur, &Bildschirmtastatur::getippt, feld_, &QLineEdit::insert);
    connect(tastatur, &Bildschirmtastatur::zurueckGetippt, feld_, &QLineEdit::backspace);
    const int unten = Bildschirmtastatur::Zeilen;
    connect(tastatur->taste(escTaste(), "Abbrechen", unten, 0, 3), &QToolButton::clicked, this,
            &QDialog::reject);
    connect(tastatur->taste(okTaste(), "Uebernehmen", unten, 6, 4), &QToolButton::clicked, this,
            &QDialog::accept);
    spalte->addWidget(tastatur);
    // Return in the field is OK, as on the keypad.
    connect(feld_, &QLineEdit::returnPressed, this, &QDialog::accept);
    feld_->setFocus();
    // With everything selected, the first key replaces the starting text and a first backspace
    // clears it, since insert and backspace act on the selection.
    feld_->selectAll();
}

QString Texteingabe::text() const {
    return feld_->text();
}

std::optional<QString> Texteingabe::fragen(QWidget* eltern, const QString& titel,
                                           const QString& text, int hoechstens) {
    Texteingabe eingabe(eltern, titel, text, hoechstens);
    // Closing the window counts as ESC. An empty text confirmed with OK comes back as an empty
    // string, not as nullopt.
    if (eingabe.exec() != QDialog::Accepted) return std::nullopt;
    return eingabe.text();
}

}  // namespace zyklora::plattform
