#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Fehlermelder.h"

namespace zyklora {

/// Module state of the error reporting, shared by every page of the process.
namespace MGlobal {
/// The error display; none until the first report, released when a page terminates after one.
extern std::unique_ptr<plattform::Fehlermelder> Fehlermelder;
/// Reports made since the module was loaded; never reset, stays at 32767 once it gets there.
extern int16_t FehlerAnzahl;
}  // namespace MGlobal

/// Hands one error report to the error display, creating the display on the first report.
/// Never fails: a display that cannot be created or called leaves the report on stderr.
void ErrMessage(const double& nummer, const std::string& beschreibung, const std::string& quelle,
                const std::string& prozedur) noexcept;

}  // namespace zyklora
