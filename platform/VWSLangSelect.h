#pragma once

#include <string>

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Language selector, used to look texts up.
class VWSLangSelect : public Steuerelement {
  public:
    /// Member 34: the text of `schluessel` in the active language; a text beginning with "@"
    /// when the key has none.
    virtual std::string text(const std::string& schluessel) const = 0;
};

}  // namespace zyklora::plattform
