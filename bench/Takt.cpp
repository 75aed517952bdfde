/*
 * Measures what periodic work costs a thread running a Qt event loop. A timerfd becomes readable
 * at each period, a socket notifier turns that into a callback with the expirations read, and a
 * run arms the timer, spins a local loop and takes clock differences around it. Timer and notifier
 * are active only within a run.
 */
#include "bench/Takt.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

namespace zyklora::bench {

namespace {

double sekunden(clockid_t uhr) {
    timespec t{};
    clock_gettime(uhr, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool stellen(int fd, long periodeNs) {
    itimerspec s{};
    s.it_interval.tv_nsec = periodeNs;
    s.it_value.tv_nsec = periodeNs;  // zero would stop the timer
    return timerfd_settime(fd, 0, &s, nullptr) == 0;
}

}  // namespace

Takt::Takt(int proSekunde, std::function<void(uint64_t)> beiTakt)
    : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      periodeNs_(1000000000L / proSekunde),
      beiTakt_(std::move(beiTakt)) {
    if (fd_ < 0) return;
    melder_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    melder_->setEnabled(false);
    QObject::connect(melder_.get(), &QSocketNotifier::activated, [this] {
        uint64_t faellig = 0;
        // Reading returns the expirations since the last read and resets the count.
        if (::read(fd_, &faellig, sizeof faellig) != sizeof faellig || faellig == 0) return;
        takte_ += faellig;
        beiTakt_(faellig);
    });
}

Takt::~Takt() {
    // The notifier goes before the descriptor it watches is closed.
    melder_.reset();
    if (fd_ >= 0) ::close(fd_);
}

Takt::Lauf Takt::laufen(int dauerMs, bool& ok) {
    Lauf lauf;
    // 25 ticks a second give a period of 40000000 ns; one a second gives 1000000000, refused
    // because tv_nsec must stay below a full second.
    ok = fd_ >= 0 && periodeNs_ > 0 && periodeNs_ < 1000000000L && stellen(fd_, periodeNs_);
    if (!ok) return lauf;
    takte_ = 0;
    melder_->setEnabled(true);
    QEventLoop schleife;
    QTimer::singleShot(dauerMs, &schleife, &QEventLoop::quit);
    const double cpu = sekunden(CLOCK_THREAD_CPUTIME_ID), wand = sekunden(CLOCK_MONOTONIC);
    schleife.exec();
    lauf.cpuSekunden = sekunden(CLOCK_THREAD_CPUTIME_ID) - cpu;
    lauf.wandSekunden = sekunden(CLOCK_MONOTONIC) - wand;
    melder_->setEnabled(false);
    itimerspec aus{};
    timerfd_settime(fd_, 0, &aus, nullptr);
    uint64_t rest = 0;  // ticks due after the end belong to no run
    (void)!::read(fd_, &rest, sizeof rest);
    lauf.takte = takte_;
    return lauf;
}

}  // namespace zyklora::bench
