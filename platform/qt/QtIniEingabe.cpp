/*
 * Edits a row's limits and password level in text fields, by keyboard or by the on-screen keypad,
 * and hands the result back through the members. The caller first sets the values and the field,
 * then calls setIniAktiv(true), which copies them into the text fields, and shows the panel. OK
 * checks the texts and writes the members only when all pass; cancel leaves them alone. Both end
 * in the same handler, which reads the outcome from IniMin, IniMax and IniPass. The keypad types
 * into `aktuell_`, which follows the focus and the selection.
 */
#include "platform/qt/QtIniEingabe.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/Eingabemodell.h"
#include "platform/Farben.h"
#include "platform/Plattform.h"
#include "platform/Presetregeln.h"
#include "platform/Textform.h"
#include "platform/qt/QtSprachtext.h"
#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtZiffernblock.h"

namespace zyklora::plattform {

QtIniEingabe::QtIniEingabe(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "IniEingabe", tppX, tppY, eltern),
      mitPasswort_(entwurf.passwort),
      mitGrenzen_(entwurf.grenzen) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Keys, fields and texts at the panel's resolution; each caption above its field, so that
    // a long caption (German, Arabic) never squeezes the field.
    const Bedienmass mass = Bedienmass::aktuell();
    setFont(mass.schrift(9));
    auto* raster = new QGridLayout(this);
    const int rand = mass.pixel(6);
    raster->setContentsMargins(rand, rand, rand, rand);
    raster->setSpacing(mass.pixel(6));
    auto* formular = new QFormLayout;
    formular->setRowWrapPolicy(QFormLayout::WrapAllRows);
    formular->setVerticalSpacing(mass.pixel(2));
    auto feld = [this, &mass](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setFont(mass.schrift(12));
        e->setMinimumHeight(mass.taste());
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    untere_ = feld("Untere");
    obere_ = feld("Obere");
    stufe_ = feld("Stufe");
    // The keypad and SetFocus use `aktuell_` without a null check, so it points to a field from
    // the start: the lower limit, or the level when limits are not edited.
    aktuell_ = mitGrenzen_ ? untere_ : stufe_;
    auto text = &sprachtextQt;
    formular->addRow(text("Panel.LowerLimit", "Lower limit"), untere_);
    formular->addRow(text("Panel.UpperLimit", "Upper limit"), obere_);
    formular->addRow(text("Panel.PasswordLevel", "Password level"), stufe_);
    untere_->setVisible(mitGrenzen_);
    obere_->setVisible(mitGrenzen_);
    stufe_->setVisible(mitPasswort_);
    absolut_ = new QLabel(this);
    absolut_->setObjectName("Absolut");
    absolut_->setWordWrap(true);
    meldung_ = new QLabel(this);
    meldung_->setObjectName("IniMeldung");
    meldung_->setWordWrap(true);
    QPalette rot = meldung_->palette();
    rot.setColor(QPalette::WindowText, alsQFarbe(farbe::Meldungsrot));
    meldung_->setPalette(rot);
    formular->addRow(absolut_);
    formular->addRow(meldung_);
    ziffern_ = new QtZiffernblock(mass, this);
    auto* ok = new QToolButton(this);
    ok->setObjectName("IniOK");
    ok->setText(okTaste());
    auto* abbruch = new QToolButton(this);
    abbruch->setObjectName("IniESC");
    abbruch->setText(escTaste());
    ziffern_->abschlussTasten(abbruch, ok);
    raster->addLayout(formular, 0, 0, Qt::AlignTop);
    raster->addWidget(ziffern_, 0, 1);
    // Selecting text in a field also makes it the keypad's target, in addition to the focus
    // tracking below.
    for (QLineEdit* e : {untere_, obere_, stufe_})
        connect(e, &QLineEdit::selectionChanged, this, [this, e] { aktuell_ = e; });
    // insert() replaces selected text, so a digit typed over a selected value starts a new number.
    connect(ziffern_, &QtZiffernblock::zeichen, this,
            [this](const QString& z) { aktuell_->insert(z); });
    // Toggles a leading minus: "12" becomes "-12" and back again. An empty field becomes "-",
    // after which the digits follow.
    connect(ziffern_, &QtZiffernblock::vorzeichen, this, [this] {
        const QString t = aktuell_->text();
        aktuell_->setText(t.startsWith('-') ? t.mid(1) : "-" + t);
    });
    connect(ziffern_, &QtZiffernblock::zurueck, this, [this] { aktuell_->backspace(); });
    connect(ziffern_, &QtZiffernblock::loeschen, this, [this] { aktuell_->clear(); });
    connect(ok, &QToolButton::clicked, this, [this] { bestaetigen(); });
    connect(abbruch, &QToolButton::clicked, this, &QtIniEingabe::abbrechen);
    for (QLineEdit* e : {untere_, obere_, stufe_})
        connect(e, &QLineEdit::returnPressed, this, [this] { bestaetigen(); });
    // The panel keeps the focus while it is open: it reports when the focus leaves it.
    fokus_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget* neu) {
        auto innen = [this](QWidget* w) { return w != nullptr && (w == this || isAncestorOf(w)); };
        if (innen(neu)) {
            if (auto* e = qobject_cast<QLineEdit*>(neu)) aktuell_ = e;
        }
        // Reported only when the focus goes from inside to outside while the panel is active.
        // Moves between its own fields stay silent, and so does hiding it after
        // setIniAktiv(false).
        if (aktiv_ && innen(alt) && !innen(neu) && fokusVerloren_) fokusVerloren_();
    });
    QWidget::setVisible(false);
}

// The child widgets are deleted later, in the base destructor, and can move the focus then. Cut
// here, the connection cannot run the lambda on members that are already gone.
QtIniEingabe::~QtIniEingabe() {
    disconnect(fokus_);
}

// Raw units per displayed unit; without a field the values are shown as they are.
double QtIniEingabe::faktor() const {
    return feld_ ? feld_->anzeigeFaktor() : 1.0;
}

// Loads the text fields from the members, so the limits, level, bounds and field must be set
// before. Values set later do not reach the screen until the next activation. Deactivating only
// clears the flag and keeps texts and members.
void QtIniEingabe::setIniAktiv(bool aktiv) {
    aktiv_ = aktiv;
    if (!aktiv) return;
    // Shown in the unit of the row: the limits came in the field's raw unit.
    untere_->setText(QString::fromStdString(Eingabemodell::zahl(min_ / faktor())));
    obere_->setText(QString::fromStdString(Eingabemodell::zahl(max_ / faktor())));
    stufe_->setText(QString::number(pass_));
    absolut_->setText(QString::fromStdString(
        einsetzen(sprachtext("Panel.AbsoluteBounds", "Absolute bounds: %1 to %2"),
                  {Eingabemodell::zahl(absMin_), Eingabemodell::zahl(absMax_)})));
    meldung_->clear();
    // The keypad's sign key is offered only when negative values are within the absolute bounds.
    ziffern_->setVorzeichen(absMin_ < 0);
    // Set after the texts, because setText can emit selectionChanged and so move the target to
    // another field.
    aktuell_ = mitGrenzen_ ? untere_ : stufe_;
}

void QtIniEingabe::setVisible(bool sichtbar) {
    QtElement::setVisible(sichtbar);
    if (!sichtbar) return;
    raise();
    SetFocus();
}

void QtIniEingabe::SetFocus() {
    // The keyboard goes to the field being edited, not to the panel's frame, which takes no
    // key: the first key pressed after opening already types.
    aktuell_->setFocus(Qt::OtherFocusReason);
}

void QtIniEingabe::focusInEvent(QFocusEvent* ereignis) {
    // A tap on one of the panel's keys (which take no focus) or beside them gives the focus to
    // the panel's frame, which types nothing: it goes on to the field being edited.
    QtElement::focusInEvent(ereignis);
    // The visibility test keeps the focus from being sent to a field that is hidden or whose panel
    // is not on screen.
    if (aktiv_ && aktuell_->isVisible()) aktuell_->setFocus(Qt::OtherFocusReason);
}

void QtIniEingabe::keyPressEvent(QKeyEvent* ereignis) {
    // Escape, which a field leaves to its panel, is the panel's ESC as on the keypad.
    if (aktiv_ && ereignis->key() == Qt::Key_Escape) {
        abbrechen();
        return;
    }
    QtElement::keyPressEvent(ereignis);
}

// Checks in the order lower limit, upper limit, level, then all together, and shows only the first
// error. A refusal leaves the members untouched and does not call the handler, so the operator can
// correct the entry. Fields that are hidden are checked too; they hold what setIniAktiv wrote into
// them.
bool QtIniEingabe::bestaetigen() {
    if (!aktiv_) return false;
    // Reads plain numbers without limits or scaling: the bounds are tested afterwards by
    // grenzenPruefen, where both limits are known.
    const Eingabemodell zahlen(std::nullopt, std::nullopt, 1.0);
    const Eingabemodell::Pruefung u = zahlen.pruefen(untere_->text().toStdString());
    const Eingabemodell::Pruefung o = zahlen.pruefen(obere_->text().toStdString());
    bool stufeOk = false;
    const int stufe = stufe_->text().trimmed().toInt(&stufeOk);
    std::optional<std::string> fehler;
    if (!u.gueltig)
        fehler = einsetzen(sprachtext("Panel.LowerLimitError", "Lower limit: %1"), {u.meldung});
    else if (!o.gueltig)
        fehler = einsetzen(sprachtext("Panel.UpperLimitError", "Upper limit: %1"), {o.meldung});
    else if (!stufeOk)
        fehler = einsetzen(sprachtext("Panel.LevelNotNumber",
                                      "The password level must be a whole number from 0 to %1."),
                           {std::to_string(Presetregeln::StufeMax)});
    else
        fehler = Eingabemodell::grenzenPruefen(
            u.wert, o.wert, absMin_, absMax_, stufe,
            feld_ ? Eingabemodell::anzeigeBereich(*feld_) : std::nullopt);
    if (fehler) {
        meldung_->setText(QString::fromStdString(*fehler));
        return false;
    }
    // The members are written before the handler runs, since it reads the new values from them.
    min_ = u.wert * faktor();
    max_ = o.wert * faktor();
    pass_ = static_cast<int16_t>(stufe);
    if (fertig_) fertig_();
    return true;
}

// Reports the end just as OK does; the handler sees no difference but the unchanged values.
void QtIniEingabe::abbrechen() {
    if (aktiv_ && fertig_) fertig_();  // the members still hold what the panel was loaded with
}

void QtIniEingabe::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["active"] = aktiv_;
    z["passwort"] = mitPasswort_;
    z["grenzen"] = mitGrenzen_;
    z["level"] = pass_;
    z["min"] = min_;
    z["max"] = max_;
    z["absMin"] = absMin_;
    z["absMax"] = absMax_;
    z["param1"] = QString::fromStdString(param1_);
}

}  // namespace zyklora::plattform
