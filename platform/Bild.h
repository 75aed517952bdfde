#pragma once

namespace zyklora::plattform {

/// A loaded picture; what it holds is the platform's.
class Bild {
  public:
    virtual ~Bild() = default;
    virtual int breitePixel() const = 0;
    virtual int hoehePixel() const = 0;
};

}  // namespace zyklora::plattform
