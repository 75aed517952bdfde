#include "platform/qt/QtElement.h"

#include <QColor>
#include <QFontDatabase>

#include "platform/Plattform.h"

namespace zyklora::plattform {

QFont seitenSchrift(float punkte) {
    QFont f;
    // Arabic in Noto Sans Arabic (Debian's fonts-noto-core), drawn for the script and as wide
    // as its fields are sized for; the letters it lacks come from the fonts after it. Other
    // languages keep the designer's font, with Noto for any Arabic word among them.
    const Sprachtexte* texte = Plattform::instanz().sprachtexte();
    if (texte != nullptr && texte->rechtsNachLinks())
        f.setFamilies({"Noto Sans Arabic", "DejaVu Sans"});
    else
        f.setFamilies({"Lucida Sans Unicode", "DejaVu Sans", "Noto Sans Arabic"});
    f.setBold(true);
    f.setPointSizeF(punkte);
    return f;
}

QColor alsQFarbe(int32_t bbggrr) {
    uint32_t v = static_cast<uint32_t>(bbggrr);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace zyklora::plattform
