#include "platform/qt/QtVWSLangSelect.h"

#include "platform/Plattform.h"

namespace zyklora::plattform {

QtVWSLangSelect::QtVWSLangSelect(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "VWSLangSelect", tppX, tppY, eltern) {
    QWidget::setVisible(false);
}

std::string QtVWSLangSelect::text(const std::string& schluessel) const {
    if (Sprachtexte* texte = Plattform::instanz().sprachtexte()) {
        if (std::optional<std::string> t = texte->text(schluessel)) return *t;
    }
    // Callers take a text beginning with "@" as "no text for this key".
    return !schluessel.empty() && schluessel[0] == '@' ? schluessel : "@" + schluessel;
}

}  // namespace zyklora::plattform
