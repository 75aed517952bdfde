#include "platform/qt/QtBild.h"

namespace zyklora::plattform {

std::shared_ptr<Bild> QtBild::laden(const std::string& pfad) {
    if (pfad.empty()) return nullptr;
    QImage bild;
    if (!bild.load(QString::fromStdString(pfad))) return nullptr;
    return std::make_shared<QtBild>(std::move(bild));
}

}  // namespace zyklora::plattform
