#include "platform/qt/QtBild.h"

#include <QFile>

#include "platform/qt/WmfBild.h"

namespace zyklora::plattform {

std::shared_ptr<Bild> QtBild::laden(const std::string& pfad) {
    if (pfad.empty()) return nullptr;
    QFile datei(QString::fromStdString(pfad));
    if (!datei.open(QIODevice::ReadOnly)) return nullptr;
    return ausDaten(datei.readAll());
}

std::shared_ptr<Bild> QtBild::ausDaten(const QByteArray& daten) {
    // Metafiles Qt does not read itself; every other format by its content.
    QImage bild = WmfBild::istWmf(daten) ? WmfBild::zeichnen(daten) : QImage::fromData(daten);
    if (bild.isNull()) return nullptr;
    return std::make_shared<QtBild>(std::move(bild));
}

}  // namespace zyklora::plattform
