#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editing/Eingabezustand.h"
#include "page/Fusszeilenzustand.h"
#include "page/Seitenkinder.h"
#include "page/Sitzung.h"
#include "page/Wertestand.h"
#include "page/Zeilendefinitionen.h"
#include "platform/ProzessVariablen.h"
#include "platform/Seite.h"
#include "platform/Seitencontainer.h"

namespace zyklora {

struct Seitenzugang;

/// The preset page: owns its children and its state in named parts, and hands each routine
/// only the parts it reads (`const&`) and changes (`&`).
class Zyklora : public plattform::Seite {
  public:
    /// Creates the page's designed children in `container`.
    explicit Zyklora(plattform::Seitencontainer& container);
    ~Zyklora() override;

    void UserControl_Initialize() override;
    void UserControl_Resize() override;
    void UserControl_Show() override;
    void UserControl_Terminate() override;
    bool offeneEingaben() const override { return eingabe_.Geaendert; }
    bool escBereit() const override { return eingabe_.OkEscAktiv; }
    void beiHostaktion(std::function<void(plattform::Hostaktion)> handler) override {
        hostaktion_ = std::move(handler);
    }
    std::vector<std::pair<std::string, plattform::Wert>> zustand() const override;
    std::vector<plattform::Sollwert> sollwerte(const std::string& bezeichnung) override;
    plattform::Vorschlagsergebnis vorschlagen(
        const std::vector<plattform::Sollwert>& werte) override;
    std::vector<plattform::Unterschied> vergleichen(
        const std::vector<plattform::Sollwert>& links,
        const std::vector<plattform::Sollwert>& rechts) override;
    plattform::Vorschlagsergebnis letztesSchreibenZuruecknehmen() override;

    // The page's procedures, each on the parts it needs.
    /// Makes the limits and levels of the rows permanent in the preset database.
    void IniSchreiben();
    /// `Zahl` with three decimals and a point, whatever the locale ("1.500", "-12.346").
    std::string LimitStr(const double& Zahl);
    /// Brings every setpoint row's look in line with the operator's level; `MitGruen` keeps the
    /// dark green of entered values on open rows.
    void EingabeDarstellen(const bool& MitGruen);
    /// Switches the footer keys off (remembering their colours) or on (as configured).
    void FußzeileFreigabe(const bool& Freigabe);
    /// Draws a raised frame two pixels wide onto the page's surface.
    void Rahmen(const plattform::Wert& x1, const plattform::Wert& y1, const plattform::Wert& X2,
                const int16_t& Y2);
    /// Reads the machine's values into the setpoint fields.
    void WerteLesen();
    /// Writes the setpoint fields' values to the machine; false when a value could not be
    /// written (the entries then stay pending).
    bool WerteSchreiben();

    // Event handlers of the page's children.
    void Sollwert_MouseDown(int16_t index);
    void Eingabemaske_EingabeAenderung();
    void Eingabemaske_Eingabefertig();
    /// The input panel's "Machine value" key.
    void Eingabemaske_Maschinenwert();
    void IniEingabe_EingabeFertig();
    void IniEingabe_LostFocus();
    void Beschriftung_MouseDown(int16_t index);
    void Einheit_MouseDown(int16_t index);
    void Fußzeile_TasteClick(int16_t taste);
    /// The change event of DD pair `paar`'s receiver ("DDZahlEmpfang_2_Change" for pair 1).
    void DDZahlEmpfang_Change(int paar, const plattform::Wert& wert);
    /// A watched setpoint variable changed on the machine (or stopped being current): the page
    /// reads the machine's values again once none of its routines runs and no panel is open.
    void Sollwertvariable_Change();

    /// The page's parts, to look at.
    const Seitenkinder& kinder() const { return kinder_; }
    const Sitzung& sitzung() const { return sitzung_; }
    const Zeilendefinitionen& zeilen() const { return zeilen_; }
    const Fusszeilenzustand& fusszeile() const { return fuss_; }
    const Eingabezustand& eingabe() const { return eingabe_; }
    const Wertestand& wertestand() const { return stand_; }

  private:
    // Tests set a part up directly; the page's own code never goes through it.
    friend struct Seitenzugang;

    Seitenkinder kinder_;
    Sitzung sitzung_;
    Zeilendefinitionen zeilen_;
    Fusszeilenzustand fuss_;
    Eingabezustand eingabe_;
    Wertestand stand_;
    std::function<void(plattform::Hostaktion)> hostaktion_;

    // A routine of the page runs (a message box it opened may be open, with the event loop
    // delivering changes meanwhile): a change read then would work under the routine's feet,
    // so it waits for the outermost routine to return.
    class Routine {
      public:
        explicit Routine(Zyklora& seite) : seite_(seite) { ++seite_.laufend_; }
        ~Routine() {
            if (--seite_.laufend_ == 0) seite_.faelligesLesen();
        }
        Routine(const Routine&) = delete;
        Routine& operator=(const Routine&) = delete;

      private:
        Zyklora& seite_;
    };
    /// Reads the machine's values when a change waits and the page is free for it.
    void faelligesLesen();
    void beobachtungBeenden() noexcept;

    int laufend_ = 0;
    bool gezeigt_ = false;
    std::vector<plattform::ProzessVariablen::Abo> abos_;
};

}  // namespace zyklora
