#pragma once

#include <QImage>
#include <QString>

namespace zyklora::demo {

/// Writes pictures as GIF 89a (Qt reads GIF but does not write it): the colours are mapped to
/// a fixed palette of 252 colours and coded with LZW.
class GifSchreiber {
  public:
    /// Writes `bild` to `datei`; false when the file cannot be written.
    static bool schreiben(const QImage& bild, const QString& datei);
};

}  // namespace zyklora::demo
