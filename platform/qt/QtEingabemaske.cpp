/*
 * Collects a typed number in text_ from the keypad and the physical keyboard, checks it after each
 * edit and writes it to a field on confirmation. Field, caption and unit have to be set before
 * setMaskeAktiv(true), which builds the model and the texts from them. Each edit ends in
 * aktualisieren, which shows the entry and switches OK. Confirming and abandoning finish in the
 * callbacks given to the panel; it neither hides nor deactivates itself, so that is left to its
 * owner.
 */
#include "platform/qt/QtEingabemaske.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Farben.h"
#include "platform/Plattform.h"
#include "platform/Textform.h"
#include "platform/qt/QtZiffernblock.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::plattform {

QtEingabemaske::QtEingabemaske(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Eingabemaske", tppX, tppY, eltern) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Keys and texts at the panel's resolution, whatever size the page gives the panel.
    const Bedienmass mass = Bedienmass::aktuell();
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(mass.pixel(6), mass.pixel(6), mass.pixel(6), mass.pixel(6));
    spalte->setSpacing(mass.pixel(4));
    auto beschriftung = [this, &mass](const char* name, float punkte) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(mass.schrift(punkte));
        l->setWordWrap(true);
        return l;
    };
    zeile_ = beschriftung("Zeile", 9);
    bereich_ = beschriftung("Bereich", 8);
    vorher_ = beschriftung("Vorher", 8);
    anzeige_ = beschriftung("Anzeige", 13);
    anzeige_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    anzeige_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    anzeige_->setAutoFillBackground(true);
    anzeige_->setMinimumHeight(mass.taste());
    // With auto-fill on, a label paints its background in the Window role, so that is the colour
    // to change.
    QPalette p = anzeige_->palette();
    p.setColor(QPalette::Window, alsQFarbe(farbe::Weiss));
    anzeige_->setPalette(p);
    meldung_ = beschriftung("Meldung", 7.5f);
    QPalette rot = meldung_->palette();
    rot.setColor(QPalette::WindowText, alsQFarbe(farbe::Meldungsrot));
    meldung_->setPalette(rot);
    ziffern_ = new QtZiffernblock(mass, this);
    ok_ = new QToolButton(this);
    ok_->setObjectName("OK");
    esc_ = new QToolButton(this);
    esc_->setObjectName("ESC");
    ziffern_->abschlussTasten(esc_, ok_);
    // Above the display, away from OK and ESC: it ends the entry as neither of them does.
    maschinenwertTaste_ = new QToolButton(this);
    maschinenwertTaste_->setObjectName("Maschinenwert");
    // Without focus the key can be tapped while keyboard input stays with the panel.
    maschinenwertTaste_->setFocusPolicy(Qt::NoFocus);
    maschinenwertTaste_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mass.tasteAnpassen(*maschinenwertTaste_);
    for (QWidget* w : std::initializer_list<QWidget*>{zeile_, bereich_, vorher_,
                                                      maschinenwertTaste_, anzeige_, meldung_})
        spalte->addWidget(w);
    // The stretch of 1 gives the keypad the height left over by the rows above it.
    spalte->addWidget(ziffern_, 1);
    connect(ziffern_, &QtZiffernblock::zeichen, this, &QtEingabemaske::tippen);
    connect(ziffern_, &QtZiffernblock::vorzeichen, this, [this] {
        // Toggles the sign: "12.5" becomes "-12.5" and back again; an empty entry becomes "-", so
        // the sign may be typed first.
        text_ = text_.startsWith('-') ? text_.mid(1) : "-" + text_;
        aktualisieren();
    });
    connect(ziffern_, &QtZiffernblock::zurueck, this, [this] {
        // On an empty entry chop does nothing, so no check is needed.
        text_.chop(1);
        aktualisieren();
    });
    connect(ziffern_, &QtZiffernblock::loeschen, this, [this] {
        text_.clear();
        aktualisieren();
    });
    connect(ok_, &QToolButton::clicked, this, &QtEingabemaske::bestaetigen);
    connect(esc_, &QToolButton::clicked, this, &QtEingabemaske::abbrechen);
    connect(maschinenwertTaste_, &QToolButton::clicked, this,
            &QtEingabemaske::maschinenwertWaehlen);
    // Hidden explicitly, so showing the page does not show the panel along with its other
    // children.
    QWidget::setVisible(false);
}

// Switching off only clears the flag: entry, model and texts stay until the next activation, while
// the input methods refuse to act.
void QtEingabemaske::setMaskeAktiv(bool aktiv) {
    aktiv_ = aktiv;
    if (!aktiv) return;
    // A new entry starts empty, from the field's value and limits.
    text_.clear();
    // The model is made anew on each activation, since the field may have changed; it needs its
    // unit before the range and start value below are formatted.
    modell_ = feld_ ? Eingabemodell::fuerFeld(*feld_) : Eingabemodell::ohneGrenzen();
    modell_->setEinheit(einheit_);
    // The row's caption with its unit, as the page shows them side by side.
    zeile_->setText(QString::fromStdString(
        einheit_.empty()
            ? beschriftung_
            : einsetzen(sprachtext("Panel.KeypadRow", "%1 (%2)"), {beschriftung_, einheit_})));
    zeile_->setVisible(!beschriftung_.empty());
    bereich_->setText(QString::fromStdString(
        einsetzen(sprachtext("Panel.Allowed", "Allowed: %1"), {modell_->bereich()})));
    // The field holds the raw value; the model converts it for display, and roh() goes the other
    // way in bestaetigen.
    const double start = feld_ ? modell_->anzeige(feld_->value()) : 0.0;
    vorher_->setText(QString::fromStdString(
        einsetzen(sprachtext("Panel.Now", "Now: %1"), {modell_->mitEinheit(start)})));
    ziffern_->setVorzeichen(modell_->negativErlaubt());
    maschinenwertTaste_->setText(
        QString::fromStdString(sprachtext("Panel.MachineValue", "Machine value")));
    ok_->setText(okTaste());
    esc_->setText(escTaste());
    // Comes last because it needs aktiv_, the emptied entry and the new model to set OK and the
    // message.
    aktualisieren();
}

// Raised above its siblings and given the focus on every show, so that physical keys arrive in
// keyPressEvent.
void QtEingabemaske::setVisible(bool sichtbar) {
    QtElement::setVisible(sichtbar);
    if (sichtbar) {
        raise();
        setFocus(Qt::OtherFocusReason);
    }
}

void QtEingabemaske::tippen(const QString& zeichen) {
    // A comma is stored as a point, so "3,5" becomes "3.5" and a further "," or "." is dropped.
    QString z = zeichen == "," ? "." : zeichen;
    if (z == "." && text_.contains('.')) return;
    if (text_.size() >= 12) return;
    text_ += z;
    aktualisieren();
}

void QtEingabemaske::aktualisieren() {
    anzeige_->setText(text_);
    // Before the first activation there is no model, and a default result stands in for the check.
    const Eingabemodell::Pruefung p =
        modell_ ? modell_->pruefen(text_.toStdString()) : Eingabemodell::Pruefung{};
    ok_->setEnabled(aktiv_ && p.gueltig);
    // One message at a time: unknown limits come first, then the reason for a refusal, then the
    // rounding notice. An empty entry is not reported as an error.
    QString meldung;
    if (!modell_ || !modell_->grenzenBekannt())
        meldung = QString::fromStdString(Eingabemodell::keineGrenzen());
    else if (!text_.isEmpty() && !p.gueltig)
        meldung = QString::fromStdString(p.meldung);
    else if (p.gueltig && p.gerundet)
        meldung = QString::fromStdString(
            einsetzen(sprachtext("Panel.TakenAs", "Taken as %1: the row keeps no more decimals."),
                      {modell_->mitEinheit(p.wert)}));
    meldung_->setText(meldung);
}

void QtEingabemaske::bestaetigen() {
    if (!aktiv_ || !modell_) return;
    // Checked again here because Enter calls this method directly, whether or not OK is enabled.
    const Eingabemodell::Pruefung p = modell_->pruefen(text_.toStdString());
    if (!p.gueltig) {
        meldung_->setText(QString::fromStdString(
            p.meldung.empty()
                ? einsetzen(sprachtext("Panel.EnterValue", "Enter a value. Allowed: %1"),
                            {modell_->bereich()})
                : p.meldung));
        return;
    }
    bool geaendert = false;
    if (feld_ != nullptr) {
        const Wert neu = modell_->roh(p.wert);
        const Wert alt = feld_->value();
        // Compared as raw numbers: confirming the same value writes nothing, keeps the colour and
        // skips the change callback. A field whose content is not numeric counts as changed.
        geaendert = !(alt.istNumerisch() && alt.alsDouble() == neu.alsDouble());
        if (geaendert) {
            try {
                // The colour follows only a successful write; if the field throws, the panel stays
                // open with the error text and neither callback runs.
                feld_->setValue(neu);
                feld_->setForeColor(farbe::Dunkelgruen);
            } catch (const LaufzeitFehler& f) {
                meldung_->setText(QString::fromStdString(f.beschreibung()));
                return;
            }
        }
    }
    // The change is reported before the end, so its handler runs while the panel is still active.
    if (geaendert && aenderung_) aenderung_();
    beenden();
}

void QtEingabemaske::abbrechen() {
    if (!aktiv_) return;
    beenden();
}

void QtEingabemaske::maschinenwertWaehlen() {
    if (!aktiv_) return;
    // The page closes the panel: it knows what the machine held.
    if (maschinenwert_)
        maschinenwert_();
    else
        beenden();
}

void QtEingabemaske::beenden() {
    if (fertig_) fertig_();
}

void QtEingabemaske::keyPressEvent(QKeyEvent* e) {
    if (!aktiv_) return QFrame::keyPressEvent(e);
    const QString t = e->text();
    if (!t.isEmpty() && (t[0].isDigit() || t == "." || t == ",")) {
        tippen(t);
    } else if (t == "-" && modell_ && modell_->negativErlaubt()) {
        // Same toggle as the sign key, and likewise only where negative values are allowed.
        text_ = text_.startsWith('-') ? text_.mid(1) : "-" + text_;
        aktualisieren();
    } else if (e->key() == Qt::Key_Backspace) {
        text_.chop(1);
        aktualisieren();
    } else if (e->key() == Qt::Key_Delete) {
        text_.clear();
        aktualisieren();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bestaetigen();
    } else if (e->key() == Qt::Key_Escape) {
        abbrechen();
    } else {
        // Keys not used here go to the base class, which lets them travel on to the parent widget.
        QFrame::keyPressEvent(e);
    }
}

void QtEingabemaske::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["active"] = aktiv_;
    z["field"] =
        feld_ ? QString("%1_%2").arg(QString::fromStdString(feld_->name())).arg(feld_->index())
              : QString();
    z["entry"] = text_;
    z["row"] = zeile_->text();
    z["allowed"] = bereich_->text();
}

}  // namespace zyklora::plattform
