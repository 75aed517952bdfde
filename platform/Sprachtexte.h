#pragma once

#include <optional>
#include <string>

namespace zyklora::plattform {

/// Language texts of the active language, looked up by key.
class Sprachtexte {
  public:
    virtual ~Sprachtexte() = default;
    /// The text of `schluessel`, or nothing when the active language has none.
    virtual std::optional<std::string> text(const std::string& schluessel) const = 0;
    /// Code of the active language ("de", "en", "ar").
    virtual std::string sprache() const = 0;
    /// True for a language written right to left.
    virtual bool rechtsNachLinks() const = 0;
};

}  // namespace zyklora::plattform
