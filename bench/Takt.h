#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>

namespace zyklora::bench {

/// A kernel timer at a steady rate, served by the user-interface thread's event loop as the
/// panel's own timers are; the thread sleeps between its ticks.
class Takt {
  public:
    /// Calls `beiTakt` with the number of ticks due since its last call (more than one when the
    /// thread fell behind), `proSekunde` times a second while `laufen` runs.
    Takt(int proSekunde, std::function<void(uint64_t)> beiTakt);
    ~Takt();
    Takt(const Takt&) = delete;
    Takt& operator=(const Takt&) = delete;

    /// What a run cost the thread.
    struct Lauf {
        double cpuSekunden = 0;   ///< CPU time of the user-interface thread
        double wandSekunden = 0;  ///< wall time
        uint64_t takte = 0;       ///< ticks due during the run
        /// The thread's CPU time over the wall time.
        double auslastung() const { return wandSekunden > 0 ? cpuSekunden / wandSekunden : 0; }
    };
    /// Runs the event loop with the timer going for `dauerMs`; false in `ok` when the timer
    /// could not be set.
    Lauf laufen(int dauerMs, bool& ok);

  private:
    int fd_ = -1;
    long periodeNs_;
    std::function<void(uint64_t)> beiTakt_;
    std::unique_ptr<QSocketNotifier> melder_;
    uint64_t takte_ = 0;
};

}  // namespace zyklora::bench
