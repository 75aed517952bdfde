#pragma once

#include <string>

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Plain label with a caption (the DD actual values); late-bound "Font.Size".
class Label : public Steuerelement {
  public:
    virtual void setCaption(const std::string& text) = 0;
    virtual std::string caption() const = 0;
};

}  // namespace zyklora::plattform
