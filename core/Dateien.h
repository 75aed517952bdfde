#pragma once

#include <memory>
#include <string>

#include "platform/Bild.h"

namespace zyklora {

/// The resolved full name of an existing ordinary file, or the empty string after telling the
/// operator "File '…' can not be loaded !".
std::string HoleDateiNamen(const std::string& name);

/// The picture in the file `name` (relative to the panel folder), or none after telling the
/// operator "Picture '…' can not be loaded !". Reports nothing through the error display.
std::shared_ptr<plattform::Bild> HoleBild(const std::string& name);

/// The file name of the page's own module without folder and extension ("Zyklora").
std::string HoleOCXNamen();

}  // namespace zyklora
