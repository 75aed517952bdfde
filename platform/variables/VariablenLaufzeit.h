#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProzessVariablen.h"
#include "platform/variables/Kanal.h"

namespace zyklora::plattform {

/// The process-variable runtime: "Ch1." names go to the machine channel, every other name to
/// the panel's internal store. Changes are queued and handed to the watchers through the
/// `Zusteller` (on the user-interface thread), one at a time; a variable that changes again
/// before its turn is delivered once, with its newest value.
class VariablenLaufzeit : public ProzessVariablen {
  public:
    /// Runs a task later on the user-interface thread.
    using Zusteller = std::function<void(std::function<void()>)>;

    VariablenLaufzeit(std::shared_ptr<Kanal> intern, std::shared_ptr<Kanal> maschine,
                      Zusteller zusteller);

    Wert lesen(const std::string& name) override;
    void schreiben(const std::string& name, const Wert& wert, int16_t& status) override;
    Abo beobachten(const std::string& name, Beobachter beobachter) override;
    void abbestellen(Abo abo) override;
    void gruppeBeginnen() override { maschine_->gruppeBeginnen(); }
    void gruppeBeenden(bool behalten) override { maschine_->gruppeBeenden(behalten); }

    /// Hands every queued change to its watchers now.
    void zustellen();
    /// Number of changes waiting for delivery.
    std::size_t wartend() const { return warteschlange_.size(); }

    /// True for the names of the machine channel.
    static bool istMaschinenVariable(const std::string& name);

  private:
    Kanal& kanal(const std::string& name);
    void geaendert(const std::string& name, const Wert& neu);

    std::shared_ptr<Kanal> intern_;
    std::shared_ptr<Kanal> maschine_;
    Zusteller zusteller_;
    std::map<std::string, std::map<Abo, Beobachter>> beobachter_;
    std::map<Abo, std::string> abos_;
    Abo naechstesAbo_ = 1;
    std::vector<std::string> warteschlange_;
    std::map<std::string, Wert> neueste_;
    bool geplant_ = false;
    // Queued deliveries check this, so a runtime gone before its turn is never touched.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
};

}  // namespace zyklora::plattform
