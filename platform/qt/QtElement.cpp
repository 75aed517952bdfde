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

int32_t alsBBGGRR(const QColor& farbe) {
    return static_cast<int32_t>(static_cast<uint32_t>(farbe.red()) |
                                (static_cast<uint32_t>(farbe.green()) << 8) |
                                (static_cast<uint32_t>(farbe.blue()) << 16));
}

}  // namespace zyklora::plattform
