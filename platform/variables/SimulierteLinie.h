#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/variables/Kanal.h"

namespace zyklora::plattform {

/// The machine channel as a simulated line: per machine 16 time presets (32-bit, ms), 8 counter
/// presets (16-bit), six DD counters and the change notice, under the names
/// "Ch1." + designation + "_T_zeiten<.m" + designation + suffix. Presets are kept in a file in
/// the panel folder, replaced atomically on every write, so written values survive a restart.
class SimulierteLinie : public Kanal {
  public:
    /// A line of the machines `bezeichnungen`; `datei` empty keeps the presets in memory only.
    SimulierteLinie(const std::vector<std::string>& bezeichnungen, std::string datei);

    Wert lesen(const std::string& name) override;
    void schreiben(const std::string& name, const Wert& wert) override;
    /// The presets written until the group ends reach the file in one replace, so a crash
    /// leaves all of them or none.
    void gruppeBeginnen() override;
    void gruppeBeenden(bool behalten) override;

    /// Lets the machines run: each DD actual value counts up by `schritte`.
    void zaehlen(int32_t schritte);
    /// The machines take over presets whose change notice is set, and set the notice back to 0.
    void vorgabenUebernehmen();

    /// What could not be read from the presets file, for the panel's log.
    const std::vector<std::string>& hinweise() const { return hinweise_; }

  private:
    struct Maschine {
        std::array<int32_t, 16> zeiten{};
        std::array<int16_t, 8> zaehler{};
        std::array<int32_t, 7> dd{};  // DD counters 1 … 6; 0 unused
        int16_t aender = 0;
    };
    enum class Art { Zeiten, Zaehler, DD, Aender };
    struct Ort {
        std::string bezeichnung;
        Art art;
        int nummer;  // DD counter number
    };

    const Ort& ort(const std::string& name) const;
    Wert wertVon(const Maschine& m, const Ort& o) const;
    void laden();
    void speichern() const;
    void vorgabenZurueck(const std::map<std::string, Maschine>& alt);
    static std::string name(const std::string& bezeichnung, const std::string& suffix);

    std::string datei_;
    std::map<std::string, Maschine> maschinen_;
    std::vector<std::string> reihenfolge_;
    std::map<std::string, Ort> orte_;
    std::vector<std::string> hinweise_;
    bool gruppe_ = false;
    std::map<std::string, Maschine> vorGruppe_;
};

}  // namespace zyklora::plattform
