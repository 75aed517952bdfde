#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>
#include <string>

#include "platform/Bild.h"

namespace zyklora::plattform {

/// A picture loaded by Qt.
class QtBild : public Bild {
  public:
    explicit QtBild(QImage bild) : bild_(std::move(bild)) {}
    int breitePixel() const override { return bild_.width(); }
    int hoehePixel() const override { return bild_.height(); }
    const QImage& bild() const { return bild_; }

    /// The picture in `pfad`, or null when it cannot be loaded (missing, no picture).
    static std::shared_ptr<Bild> laden(const std::string& pfad);
    /// The picture in `daten`, a picture file's contents, or null when they are no picture.
    static std::shared_ptr<Bild> ausDaten(const QByteArray& daten);

  private:
    QImage bild_;
};

}  // namespace zyklora::plattform
