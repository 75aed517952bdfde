/*
 * Forks and executes a program with its standard output on a pipe, reads that pipe to its end, and
 * only then reaps the child for its status and memory use. Waiting first could hang, as a child
 * blocks once the pipe is full. When the pipe or the fork fails, the members keep their defaults,
 * so the run counts as unsuccessful.
 */
#include "bench/Kindprozess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace zyklora::bench {

Kindprozess::Kindprozess(const std::string& programm, const std::vector<std::string>& argumente) {
    std::vector<char*> argv{const_cast<char*>(programm.c_str())};
    for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rohr[2];
    if (::pipe(rohr) != 0) return;
    const auto start = std::chrono::steady_clock::now();
    pid_t kind = ::fork();
    if (kind < 0) {
        ::close(rohr[0]);
        ::close(rohr[1]);
        return;
    }
    if (kind == 0) {
        ::dup2(rohr[1], STDOUT_FILENO);
        ::close(rohr[0]);
        ::close(rohr[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(programm.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(rohr[1]);
    char puffer[4096];
    // The end of the output comes only when no write end is open, so the parent had to close its
    // own first.
    for (;;) {
        ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ausgabe_.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(rohr[0]);
    int status = 0;
    rusage verbrauch{};
    while (::wait4(kind, &status, 0, &verbrauch) < 0 && errno == EINTR) {
    }
    wandMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    erfolgreich_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    spitzeKiB_ = verbrauch.ru_maxrss;
}

// The first match counts, and parsing stops at the first character that is no part of a number:
// `x=12.5 ms` gives 12.5 for `x`.
double Kindprozess::wert(const std::string& name) const {
    const std::string muster = name + "=";
    std::size_t stelle = ausgabe_.find(muster);
    if (stelle == std::string::npos) return -1;
    const char* anfang = ausgabe_.c_str() + stelle + muster.size();
    char* ende = nullptr;
    double w = std::strtod(anfang, &ende);
    return ende == anfang ? -1 : w;
}

}  // namespace zyklora::bench
