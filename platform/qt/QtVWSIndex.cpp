/*
 * Shows the text of a language key in a label, reports mouse presses in twips and takes its
 * alignment and font class by property name. A new key, size or font leads to tinteMitten, which
 * shifts the contents margins so that tall scripts stay visible. Painting goes through the text
 * buffer first and falls back to QLabel when the buffer declines. The margins are not part of the
 * buffer's look, but they follow from text, font and height, which are.
 */
#include "platform/qt/QtVWSIndex.h"

#include <QMouseEvent>
#include <regex>

#include "platform/Plattform.h"

namespace zyklora::plattform {

// A button other than left (1) and right (2) gives 4. The shift state adds Shift 1, Control 2 and
// Alt 4, so Shift with Alt gives 5. Pixels become twips by the factors: 10 pixels at 15 twips each
// are 150.
MausDaten mausDaten(const QMouseEvent* e, float tppX, float tppY) {
    int16_t knopf = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
    int16_t umschalt = (e->modifiers() & Qt::ShiftModifier ? 1 : 0) |
                       (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
                       (e->modifiers() & Qt::AltModifier ? 4 : 0);
    return {knopf, umschalt, static_cast<float>(e->position().x() * tppX),
            static_cast<float>(e->position().y() * tppY)};
}

QtVWSIndex::QtVWSIndex(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "VWSIndex", tppX, tppY, eltern), ausrichtung_(entwurf.ausrichtung) {
    setText(QString::fromStdString(entwurf.text));
    setTextFarbe(farbe::Schwarz);
    ausrichtungAnwenden();
}

// Without a text source, or for a key it has no text for, the label is emptied. The text is set
// before tinteMitten, which measures the text the label holds.
void QtVWSIndex::setTextSchluessel(const std::string& schluessel) {
    schluessel_ = schluessel;
    std::optional<std::string> t;
    if (Sprachtexte* texte = Plattform::instanz().sprachtexte()) t = texte->text(schluessel);
    setText(t ? QString::fromStdString(*t) : QString());
    tinteMitten();
    emit textChanged();
}

float QtVWSIndex::Textbreite() const {
    // The advance, not the ink: what the label lays the text out in.
    return static_cast<float>(fontMetrics().horizontalAdvance(text())) * tppX();
}

void QtVWSIndex::setTextFarbe(int32_t farbe) {
    farbe_ = farbe;
    textFarbeAnwenden(farbe);
}

Wert QtVWSIndex::eigenschaft(const std::string& name) const {
    if (name == "Alignment") return Wert(ausrichtung_);
    if (name == "FontClass") return Wert(schriftKlasse_);
    return QtElement::eigenschaft(name);
}

void QtVWSIndex::setzeEigenschaft(const std::string& name, const Wert& wert) {
    if (name == "Alignment") {
        int16_t a = wert.alsInteger();
        // The range is checked before the value is stored, since ausrichtungAnwenden uses it as a
        // table index.
        if (a < 0 || a > 5)
            throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, "VWSIndex", name);
        ausrichtung_ = a;
        ausrichtungAnwenden();
        return;
    }
    if (name == "FontClass") {
        std::string klasse = wert.alsString();
        static const std::regex lsu("LSU([0-9]{1,3})");
        std::smatch treffer;
        // The whole string must match, with one to three digits and a number above 0: "LSU12"
        // gives 12, while "LSU0" and "LSU1234" raise the error and leave class and font as they
        // were.
        if (!std::regex_match(klasse, treffer, lsu) || std::stoi(treffer[1]) == 0)
            throw LaufzeitFehler::klassisch(fehler::UngueltigerEigenschaftswert, "VWSIndex",
                                            name + " " + klasse);
        schriftKlasse_ = klasse;
        setzeSchrift(static_cast<float>(std::stoi(treffer[1])));
        return;
    }
    QtElement::setzeEigenschaft(name, wert);
}

void QtVWSIndex::ausrichtungAnwenden() {
    static const Qt::Alignment waagrecht[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // Alignments 3 to 5 reuse the three table entries: 4 % 3 = 1 picks AlignRight, and being 3 or
    // more it also sets the right-to-left direction.
    setAlignment(waagrecht[ausrichtung_ % 3] | Qt::AlignVCenter);
    // Qt mirrors left and right itself for a right-to-left label.
    setLayoutDirection(ausrichtung_ >= 3 ? Qt::RightToLeft : Qt::LeftToRight);
}

void QtVWSIndex::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["textKey"] = QString::fromStdString(schluessel_);
    z["text"] = text();
    z["color"] = farbe_;
    z["alignment"] = ausrichtung_;
    z["fontClass"] = QString::fromStdString(schriftKlasse_);
}

void QtVWSIndex::mousePressEvent(QMouseEvent* e) {
    MausDaten m = mausDaten(e, tppX(), tppY());
    emit mouseDown(index(), m.knopf, m.umschalt, m.x, m.y);
    if (mausHandler_) mausHandler_(index(), m.knopf, m.umschalt, m.x, m.y);
}

void QtVWSIndex::tinteMitten() {
    // A font whose line is taller than the label (Arabic fonts keep room for stacked marks)
    // is centred by its line, which puts the letters low: the dots under them would be cut.
    // The line moves so that the letters themselves sit in the middle.
    const QFontMetrics m = fontMetrics();
    int verschiebung = 0;
    if (m.height() > height() && !text().isEmpty()) {
        const QRect tinte = m.tightBoundingRect(text());
        // For a label 20 high and a font 30 high with ascent 22, the baseline lies at -5 + 22 =
        // 17. Ink from -12 to 5 around the baseline has its middle at -3, so the shift is 10 + 3 -
        // 17 = -4: the text moves up by 4.
        const int grundlinie = (height() - m.height()) / 2 + m.ascent();
        verschiebung = height() / 2 - (tinte.top() + tinte.bottom() + 1) / 2 - grundlinie;
    }
    // Opposite margins move the contents rectangle without changing its height. Qt answers changed
    // margins with a resize event, which leads back here; the shift does not depend on the
    // margins, so the second pass finds it already set.
    if (contentsMargins().top() != verschiebung)
        setContentsMargins(0, verschiebung, 0, -verschiebung);
}

void QtVWSIndex::resizeEvent(QResizeEvent* ereignis) {
    QLabel::resizeEvent(ereignis);
    tinteMitten();
}

void QtVWSIndex::changeEvent(QEvent* ereignis) {
    QLabel::changeEvent(ereignis);
    if (ereignis->type() == QEvent::FontChange) tinteMitten();
}

void QtVWSIndex::paintEvent(QPaintEvent* ereignis) {
    if (!puffer_.malen(*this)) QLabel::paintEvent(ereignis);
}

}  // namespace zyklora::plattform
