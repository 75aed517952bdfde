#pragma once

#include <string>

namespace zyklora::plattform {

/// Whole reads and writes on an open file handle, a signal in between no failure: the one
/// loop every file of the panel is read or written through.
class Dateizugriff {
  public:
    /// Writes all of `text` to `fd`. False when the system refuses a part (errno tells why).
    static bool allesSchreiben(int fd, const std::string& text);
    /// Reads `fd` to its end into `text`. 0, or the errno of the read that failed.
    static int allesLesen(int fd, std::string& text);
};

}  // namespace zyklora::plattform
