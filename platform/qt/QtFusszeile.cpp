#include "platform/qt/QtFusszeile.h"

#include "platform/Plattform.h"

namespace zyklora::plattform {

QtFusszeile::QtFusszeile(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Fusszeile", tppX, tppY, eltern) {
    for (int i = 1; i <= AnzahlTasten; ++i) {
        Taste& t = tasten_[i];
        t.knopf = new QPushButton(this);
        t.knopf->setObjectName(QString("Taste%1").arg(i));
        t.knopf->setFocusPolicy(Qt::NoFocus);
        t.knopf->setEnabled(false);
        connect(t.knopf, &QPushButton::clicked, this, [this, i] {
            emit tasteClick(i);
            if (handler_) handler_(static_cast<int16_t>(i));
        });
        setTasteHintergrund(static_cast<uint8_t>(i), 0xC0C0C0);
    }
}

QtFusszeile::Taste& QtFusszeile::taste(int nummer) {
    if (nummer < 1 || nummer > AnzahlTasten)
        throw LaufzeitFehler::klassisch(fehler::IndexAusserhalb, "Fusszeile",
                                        "key " + std::to_string(nummer));
    return tasten_[nummer];
}

const QtFusszeile::Taste& QtFusszeile::taste(int nummer) const {
    return const_cast<QtFusszeile*>(this)->taste(nummer);
}

void QtFusszeile::setTasteFreigabe(uint8_t nummer, bool freigabe) {
    taste(nummer).knopf->setEnabled(freigabe);
}
bool QtFusszeile::tasteFreigabe(uint8_t nummer) const {
    return taste(nummer).knopf->isEnabled();
}

void QtFusszeile::setTasteTextNr(uint8_t nummer, int16_t textNr) {
    Taste& t = taste(nummer);
    t.textNr = textNr;
    beschriften(t);
}
int16_t QtFusszeile::tasteTextNr(uint8_t nummer) const {
    return taste(nummer).textNr;
}

void QtFusszeile::setTasteHintergrund(uint8_t nummer, int32_t farbe) {
    Taste& t = taste(nummer);
    t.farbe = farbe;
    t.knopf->setStyleSheet(
        QString("QPushButton { background-color: %1; }").arg(alsQFarbe(farbe).name()));
}
int32_t QtFusszeile::TasteHintergrundLesen(int16_t nummer) const {
    return taste(nummer).farbe;
}

void QtFusszeile::setTasteBild(uint8_t nummer, const std::string& bild) {
    taste(nummer).bild = bild;
}
std::string QtFusszeile::tasteBild(uint8_t nummer) const {
    return taste(nummer).bild;
}

void QtFusszeile::beschriften(Taste& t) {
    std::optional<std::string> text;
    if (Sprachtexte* texte = Plattform::instanz().sprachtexte())
        text = texte->text(std::to_string(t.textNr));
    t.knopf->setText(text ? QString::fromStdString(*text) : QString());
}

void QtFusszeile::druecken(int nummer) {
    Taste& t = taste(nummer);
    if (t.knopf->isEnabled()) t.knopf->click();
}

void QtFusszeile::resizeEvent(QResizeEvent*) {
    int w = width(), h = height();
    for (int i = 1; i <= AnzahlTasten; ++i) {
        int links = w * (i - 1) / AnzahlTasten, rechts = w * i / AnzahlTasten;
        tasten_[i].knopf->setGeometry(links + 2, 2, rechts - links - 4, h - 4);
    }
}

void QtFusszeile::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    QJsonArray keys;
    for (int i = 1; i <= AnzahlTasten; ++i) {
        const Taste& t = tasten_[i];
        QJsonObject k;
        k["key"] = i;
        k["picture"] = QString::fromStdString(t.bild);
        k["textNumber"] = t.textNr;
        k["text"] = t.knopf->text();
        k["enabled"] = t.knopf->isEnabled();
        k["color"] = t.farbe;
        keys.append(k);
    }
    z["keys"] = keys;
}

}  // namespace zyklora::plattform
