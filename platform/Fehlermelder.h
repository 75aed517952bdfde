#pragma once

#include <string>

namespace zyklora::plattform {

/// Error display of the panel application: shows and logs the page's error reports.
class Fehlermelder {
  public:
    virtual ~Fehlermelder() = default;
    virtual void ErrMessage(double nummer, const std::string& beschreibung,
                            const std::string& quelle, const std::string& prozedur,
                            bool ersteMeldung) = 0;
    /// Closes the display.
    virtual void CloseMe() = 0;
};

}  // namespace zyklora::plattform
