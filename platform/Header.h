#pragma once

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Page header; the page places and sizes it and may show a notice in it.
class Header : public Steuerelement {
  public:
    /// A notice that stays in view while it holds (empty: none), such as a page that takes no
    /// input because its definitions could not be read.
    virtual void setHinweis(const std::string& text) = 0;
};

}  // namespace zyklora::plattform
