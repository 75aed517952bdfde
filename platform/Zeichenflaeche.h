#pragma once

#include <cstdint>
#include <memory>

#include "platform/Bild.h"

namespace zyklora::plattform {

/// The page's own drawing surface behind its children, in twips. With `AutoRedraw` on,
/// drawing goes into a persistent image that the page repaints by itself; with it off,
/// drawing shows once and is not kept.
class Zeichenflaeche {
public:
    virtual ~Zeichenflaeche() = default;

    virtual bool AutoRedraw() const = 0;
    virtual void setAutoRedraw(bool an) = 0;
    /// Background picture of the page; null for none.
    virtual void setPicture(std::shared_ptr<Bild> bild) = 0;
    virtual bool hatPicture() const = 0;
    /// Pen width in pixels.
    virtual int16_t DrawWidth() const = 0;
    virtual void setDrawWidth(int16_t pixel) = 0;
    /// 13: the pen's colour replaces the pixel (the only mode the page uses).
    virtual int16_t DrawMode() const = 0;
    virtual void setDrawMode(int16_t modus) = 0;
    /// 0 solid, 1 dashes, 2 dots.
    virtual int16_t DrawStyle() const = 0;
    virtual void setDrawStyle(int16_t stil) = 0;
    /// A straight line from (x1, y1) to (x2, y2) in colour 0x00BBGGRR.
    virtual void Line(float x1, float y1, float x2, float y2, int32_t farbe) = 0;
    /// The outline of the box spanned by (x1, y1) and (x2, y2).
    virtual void Box(float x1, float y1, float x2, float y2, int32_t farbe) = 0;
};

}  // namespace zyklora::plattform
