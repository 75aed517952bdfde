#include "platform/qt/QtHeader.h"

namespace zyklora::plattform {

QtHeader::QtHeader(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Header", tppX, tppY, eltern) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x2B, 0x4A, 0x6F));
    setPalette(p);
}

}  // namespace zyklora::plattform
