#include "platform/qt/QtElement.h"

#include <QColor>
#include <QFontDatabase>

namespace zyklora::plattform {

QFont seitenSchrift(float punkte) {
    QFont f;
    f.setFamilies({"Lucida Sans Unicode", "DejaVu Sans"});
    f.setBold(true);
    f.setPointSizeF(punkte);
    return f;
}

QColor alsQFarbe(int32_t bbggrr) {
    uint32_t v = static_cast<uint32_t>(bbggrr);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace zyklora::plattform
