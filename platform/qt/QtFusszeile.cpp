#include "platform/qt/QtFusszeile.h"

#include <QKeySequence>
#include <QPixmap>
#include <QShortcut>
#include <algorithm>

#include "platform/Plattform.h"
#include "platform/qt/QtBild.h"
#include "platform/qt/QtFusstaste.h"

namespace zyklora::plattform {

QtFusszeile::QtFusszeile(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Fusszeile", tppX, tppY, eltern) {
    for (int i = 1; i <= AnzahlTasten; ++i) {
        Taste& t = tasten_[i];
        t.knopf = new QtFusstaste(this);
        t.knopf->setObjectName(QString("Taste%1").arg(i));
        t.knopf->setFocusPolicy(Qt::NoFocus);
        t.knopf->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        t.knopf->setEnabled(false);
        connect(t.knopf, &QToolButton::clicked, this, [this, i] {
            if (handler_) handler_(static_cast<int16_t>(i));
        });
        setTasteHintergrund(static_cast<uint8_t>(i), farbe::Hellgrau);
        // The hardware keys of a panel: F1 … F11 press footer keys 1 … 11.
        auto* kurz = new QShortcut(QKeySequence(Qt::Key_F1 + (i - 1)), this);
        kurz->setContext(Qt::WindowShortcut);
        // A held key is one press: its repeats would act on what the first one left (a held
        // ESC would discard and then end the panel).
        kurz->setAutoRepeat(false);
        connect(kurz, &QShortcut::activated, this, [this, i] { druecken(i); });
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
    t.knopf->setFarbe(alsQFarbe(farbe));
}
int32_t QtFusszeile::TasteHintergrundLesen(int16_t nummer) const {
    return taste(nummer).farbe;
}

void QtFusszeile::setTasteBild(uint8_t nummer, const std::string& bild) {
    Taste& t = taste(nummer);
    t.bild = bild;
    const QIcon& icon = bildFuer(bild);
    t.geladen = !icon.isNull();
    // A button repaints on every icon set, also the same one again: a name set again finds the
    // same icon in the bar's pictures.
    if (icon.cacheKey() == t.knopf->icon().cacheKey()) return;
    t.knopf->setIcon(icon);
    anordnen();
}

const QIcon& QtFusszeile::bildFuer(const std::string& bild) {
    // Keys 10 and 11 change between their pictures on every entry and OK: each name is resolved
    // in the panel folder and decoded once for the life of the bar (a page started anew, on a
    // change of machine, language or level, looks again). A missing picture is remembered as
    // well: looking for it costs a scan of its folder on every show.
    auto gefunden = bilder_.find(bild);
    if (gefunden != bilder_.end()) return gefunden->second;
    // A picture that cannot be loaded leaves the key with its text.
    QImage geladen;
    if (!bild.empty()) {
        try {
            Plattform& p = Plattform::instanz();
            const std::shared_ptr<Bild> b = p.bildLaden(p.umgebung().Pfad(bild));
            if (auto* qt = dynamic_cast<QtBild*>(b.get())) geladen = qt->bild();
        } catch (const LaufzeitFehler&) {
        }
    }
    return bilder_.emplace(bild, geladen.isNull() ? QIcon() : QIcon(QPixmap::fromImage(geladen)))
        .first->second;
}
std::string QtFusszeile::tasteBild(uint8_t nummer) const {
    return taste(nummer).bild;
}

void QtFusszeile::beschriften(Taste& t) {
    std::optional<std::string> text;
    if (Sprachtexte* texte = Plattform::instanz().sprachtexte())
        text = texte->text(std::to_string(t.textNr));
    const QString neu = text ? QString::fromStdString(*text) : QString();
    if (neu == t.knopf->text()) return;
    t.knopf->setText(neu);
    anordnen();
}

void QtFusszeile::druecken(int nummer) {
    Taste& t = taste(nummer);
    if (t.knopf->isEnabled()) t.knopf->click();
}

void QtFusszeile::resizeEvent(QResizeEvent*) {
    anordnen();
}

void QtFusszeile::anordnen() {
    const int w = width(), h = height();
    // Pictures fill the key above one line of label text.
    const int textHoehe = fontMetrics().height();
    for (int i = 1; i <= AnzahlTasten; ++i) {
        const int links = w * (i - 1) / AnzahlTasten, rechts = w * i / AnzahlTasten;
        QToolButton* k = tasten_[i].knopf;
        k->setGeometry(links + 2, 2, rechts - links - 4, h - 4);
        const int platz = std::max(8, h - 12 - (k->text().isEmpty() ? 0 : textHoehe));
        k->setIconSize(QSize(rechts - links - 12, platz));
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
        k["pictureLoaded"] = t.geladen;
        k["color"] = t.farbe;
        keys.append(k);
    }
    z["keys"] = keys;
}

}  // namespace zyklora::plattform
