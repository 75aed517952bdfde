#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zyklora {

/// The statement trap of one procedure: runs one statement at a time, reports a failing one
/// through `ErrMessage` under the procedure's name, and lets the procedure go on with the next.
///
///     Trap trap("UserControl_Initialize");
///     trap([&] { Maschine = ...; });                 // reported and skipped on error
///     if (trap.test([&] { return Maschine > 1; }))   // a failing test runs the branch
///
/// Nothing a statement throws leaves the trap.
class Trap {
  public:
    explicit Trap(std::string prozedur) : prozedur_(std::move(prozedur)) {}

    /// Runs one statement; an error is reported and swallowed.
    template <class Anweisung>
    void operator()(Anweisung&& anweisung) noexcept {
        try {
            std::forward<Anweisung>(anweisung)();
        } catch (...) {
            melden(std::current_exception());
        }
    }

    /// Runs one statement as `operator()` does; false when it failed (it was reported), for a
    /// procedure that must know whether a step reached its target.
    template <class Anweisung>
    bool gelingt(Anweisung&& anweisung) noexcept {
        try {
            std::forward<Anweisung>(anweisung)();
            return true;
        } catch (...) {
            melden(std::current_exception());
            return false;
        }
    }

    /// Evaluates the test of an if-statement; true when it holds or when it failed (the
    /// statement after a failing test is the first of the branch taken when it holds).
    template <class Bedingung>
    bool test(Bedingung&& bedingung) noexcept {
        try {
            return static_cast<bool>(std::forward<Bedingung>(bedingung)());
        } catch (...) {
            melden(std::current_exception());
            return true;
        }
    }

    const std::string& prozedur() const { return prozedur_; }

  private:
    void melden(std::exception_ptr fehler) noexcept;

    std::string prozedur_;
};

}  // namespace zyklora
