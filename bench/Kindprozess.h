#pragma once

#include <string>
#include <vector>

namespace zyklora::bench {

/// A program run to its end in a new process on Qt's offscreen platform, as a benchmark
/// starts the panel: its exit, its peak memory, its standard output and its wall time.
class Kindprozess {
  public:
    /// Runs `programm` with `argumente` and waits for its end.
    Kindprozess(const std::string& programm, const std::vector<std::string>& argumente);

    /// True when it exited by itself with status 0.
    bool erfolgreich() const { return erfolgreich_; }
    /// Peak resident memory in KiB.
    long spitzeKiB() const { return spitzeKiB_; }
    const std::string& ausgabe() const { return ausgabe_; }
    /// From fork to its end having been waited for.
    double wandMs() const { return wandMs_; }
    /// The number after `name=` in the output; negative when there is none.
    double wert(const std::string& name) const;

  private:
    bool erfolgreich_ = false;
    long spitzeKiB_ = 0;
    std::string ausgabe_;
    double wandMs_ = 0;
};

}  // namespace zyklora::bench
