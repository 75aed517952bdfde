#pragma once

#include <QByteArray>
#include <QImage>

namespace zyklora::plattform {

/// Windows metafile pictures (".wmf", as panel folders carry them for keys such as OK and
/// ESC), drawn with Qt: pens, brushes, polygons, polylines, rectangles, ellipses and lines.
/// Records it does not draw (text, bitmaps) are passed over.
class WmfBild {
  public:
    /// Whether `daten` begins like a metafile (placeable or plain).
    static bool istWmf(const QByteArray& daten);
    /// The picture drawn at its own size (placeable files: their bounds at 96 dots per inch);
    /// a null image when `daten` is no metafile this reader understands.
    static QImage zeichnen(const QByteArray& daten);
};

}  // namespace zyklora::plattform
