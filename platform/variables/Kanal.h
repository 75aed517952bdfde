#pragma once

#include <functional>
#include <string>

#include "platform/Wert.h"

namespace zyklora::plattform {

/// One channel of the process-variable runtime: the variables it holds, read and written by
/// name. A channel reports every change of a value through its change handler, and a value
/// that stops being current (its machine offline or not heard from) as an empty Wert, so that
/// watchers read again and show it as not current.
class Kanal {
  public:
    using Aenderung = std::function<void(const std::string& name, const Wert& neu)>;

    virtual ~Kanal() = default;
    /// The value of `name`; a run-time error when the channel does not hold it or is down.
    virtual Wert lesen(const std::string& name) = 0;
    /// Stores `wert`; a run-time error, and nothing changed, when the channel cannot take it.
    virtual void schreiben(const std::string& name, const Wert& wert) = 0;
    /// Writes until `gruppeBeenden` are taken as one (see ProzessVariablen).
    virtual void gruppeBeginnen() {}
    virtual void gruppeBeenden(bool behalten) { (void)behalten; }
    void beiAenderung(Aenderung handler) { aenderung_ = std::move(handler); }

  protected:
    void melden(const std::string& name, const Wert& neu) {
        if (aenderung_) aenderung_(name, neu);
    }

  private:
    Aenderung aenderung_;
};

}  // namespace zyklora::plattform
