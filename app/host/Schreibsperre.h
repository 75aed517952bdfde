#pragma once

#include <string>

namespace zyklora::host {

/// Holds an exclusive lock on "<file>.lock" for one read-change-write of a file that is replaced
/// by a rename: a lock on the file itself would not bind the next writer, who opens the new one.
class Schreibsperre {
  public:
    /// Waits for the lock; the lock file is created with `modus` when missing.
    Schreibsperre(const std::string& datei, unsigned modus);
    ~Schreibsperre();
    Schreibsperre(const Schreibsperre&) = delete;
    Schreibsperre& operator=(const Schreibsperre&) = delete;

    /// False when the lock file could neither be opened nor locked.
    bool gehalten() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace zyklora::host
