/*
 * Keeps a setpoint's raw value and shows it divided by the display factor. setValue writes the
 * value to the variable, if there is one, then stores it and refreshes the text through anzeigen.
 * Scaling and factor affect only the shown text; the variable and the state's "value" stay raw.
 */
#include "platform/qt/QtVWSVarIn.h"

#include <QMouseEvent>

#include "platform/Eingabemodell.h"
#include "platform/Plattform.h"
#include "platform/qt/QtVWSIndex.h"

namespace zyklora::plattform {

// A factor of 0 or less from the design becomes 1, so anzeigeText never divides by zero for this
// field.
QtVWSVarIn::QtVWSVarIn(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "VWSVarIn", tppX, tppY, eltern),
      variable_(entwurf.variable),
      faktor_(entwurf.anzeigeFaktor > 0 ? entwurf.anzeigeFaktor : 1.0) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The fill uses the palette's Window colour, which is therefore set to white below.
    setAutoFillBackground(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = palette();
    p.setColor(QPalette::Window, alsQFarbe(farbe::Weiss));
    setPalette(p);
    setForeColor(farbe::Schwarz);
    anzeigen();
}

QString QtVWSVarIn::anzeigeText(const Wert& wert, double faktor) {
    if (wert.istLeer()) return {};
    if (!wert.istNumerisch()) return QString::fromStdString(wert.alsString());
    double d = wert.alsDouble();
    // Unscaled values other than Double and Single keep their own text form. The rest go through
    // the division: raw 1250 with factor 100 is written as 12.5.
    if (faktor == 1.0 && wert.typ() != WertTyp::Double && wert.typ() != WertTyp::Single)
        return QString::fromStdString(wert.alsString());
    // As the page's messages and the input panel write the same value.
    return QString::fromStdString(Eingabemodell::zahl(d / faktor));
}

void QtVWSVarIn::setValue(const Wert& wert) {
    // Arrays are refused before anything is written. The variable is written before wert_ changes,
    // so if the write throws, the field keeps its old value and text.
    if (wert.istFeld()) throw LaufzeitFehler::klassisch(fehler::TypenUnvertraeglich, "VWSVarIn");
    Plattform& p = Plattform::instanz();
    if (p.hatVariablen() && !variable_.empty()) {
        int16_t status = 0;
        p.variablen().schreiben(variable_, wert, status);
    }
    wert_ = wert;
    anzeigen();
}

void QtVWSVarIn::setAnzeigeSkalierung(int16_t an) {
    skaliert_ = an != 0;
    anzeigen();
}

void QtVWSVarIn::setForeColor(int32_t farbe) {
    farbe_ = farbe;
    textFarbeAnwenden(farbe);
}

void QtVWSVarIn::anzeigen() {
    setText(anzeigeText(wert_, anzeigeFaktor()));
    emit valueChanged();
}

void QtVWSVarIn::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["variable"] = QString::fromStdString(variable_);
    // Numbers are listed as JSON numbers, an empty value as an empty string and other values as
    // their text.
    z["value"] = wert_.istNumerisch()
                     ? QJsonValue(wert_.alsDouble())
                     : QJsonValue(QString::fromStdString(wert_.istLeer() ? "" : wert_.alsString()));
    z["text"] = text();
    z["displayFactor"] = anzeigeFaktor();
    z["upperLimit"] = QString::fromStdString(obere_);
    z["lowerLimit"] = QString::fromStdString(untere_);
    z["foreColor"] = farbe_;
    z["decimals"] = stellen_;
    if (bereich_) {
        z["rawMin"] = bereich_->first;
        z["rawMax"] = bereich_->second;
    }
}

void QtVWSVarIn::mousePressEvent(QMouseEvent* e) {
    MausDaten m = mausDaten(e, tppX(), tppY());
    emit mouseDown(index(), m.knopf, m.umschalt, m.x, m.y);
    if (mausHandler_) mausHandler_(index(), m.knopf, m.umschalt, m.x, m.y);
}

}  // namespace zyklora::plattform
