#pragma once

#include <string>

namespace zyklora::plattform {

/// Modal message boxes with an OK button, and questions; without an operator they are logged and acknowledged.
class Meldungen {
  public:
    virtual ~Meldungen() = default;
    /// Shows `text` and returns when it was acknowledged.
    virtual void zeige(const std::string& text) = 0;
    /// Asks `text` with Yes and No; true for Yes. Without an operator the answer is the one set
    /// for that case.
    virtual bool frage(const std::string& text) = 0;
};

}  // namespace zyklora::plattform
