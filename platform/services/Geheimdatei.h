#pragma once

#include <optional>
#include <string>

namespace zyklora::plattform {

/// The first line of a file holding a secret (a broker password), read only when the file is a
/// regular file that no one but its owner may read, as ssh insists for keys. Nothing, with the
/// reason in `grund` ("can not be read", "may be read by other users (mode 0640): …", "holds
/// no password"), when it is not; the caller names the file and the setting in its message.
std::optional<std::string> geheimnisLesen(const std::string& datei, std::string& grund);
/// Why a secret's file of mode `modus` is refused ("may be read by other users (mode 0640): …"),
/// or nothing when only its owner may read it.
std::string fuerAndereLesbar(unsigned modus);

}  // namespace zyklora::plattform
