#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/PresetDef.h"
#include "platform/Seite.h"
#include "platform/Seitencontainer.h"

namespace zyklora {

/// The preset page: its instance state, its designed children and the host events.
class Zyklora : public plattform::Seite {
  public:
    /// Highest row index; arrays indexed by row have room for 1 … MaxZeile.
    static constexpr int MaxZeile = 40;
    /// Text key of the message when values could not be written to the machine.
    static constexpr const char* NichtGeschrieben = "Standard.15001";
    /// Text keys: putting back failed too; the database could not be read; the machine holds
    /// other values than entered; entries changed on the machine meanwhile; limits not stored;
    /// a row whose definition cannot be read.
    static constexpr const char* TeilweiseGeschrieben = "Standard.15002";
    static constexpr const char* DatenbankNichtGelesen = "Standard.15003";
    static constexpr const char* AndersGeschrieben = "Standard.15004";
    static constexpr const char* AufMaschineGeaendert = "Standard.15005";
    static constexpr const char* GrenzenNichtGespeichert = "Standard.15006";
    static constexpr const char* DefinitionUnbekannt = "Standard.15007";
    /// Text key: the limits panel could not be loaded with a row's limits.
    static constexpr const char* GrenzenNichtGeladen = "Standard.15008";

    /// Creates the page's designed children in `container`.
    explicit Zyklora(plattform::Seitencontainer& container);
    ~Zyklora() override;

    void UserControl_Initialize() override;
    void UserControl_Resize() override;
    void UserControl_Show() override;
    void UserControl_Terminate() override;
    std::vector<std::pair<std::string, plattform::Wert>> zustand() const override;

    /// Makes the limits and levels of `ZeilenDef` permanent: copies each row's definition back
    /// into its record, gives the setpoint fields their limits, writes all records back.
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
    /// Tells the operator that the values are not on the machine and keeps them pending.
    void WerteNichtGeschrieben();

    // Event handlers of the page's children.
    void Sollwert_MouseDown(int16_t index);
    void Eingabemaske_EingabeAenderung();
    void Eingabemaske_Eingabefertig();
    void IniEingabe_EingabeFertig();
    void IniEingabe_LostFocus();
    void Beschriftung_MouseDown(int16_t index);
    void Einheit_MouseDown(int16_t index);
    void Fußzeile_TasteClick(int16_t taste);
    void DDZahlEmpfang_2_Change(const plattform::Wert& wert);
    void DDZahlEmpfang_4_Change(const plattform::Wert& wert);
    void DDZahlEmpfang_6_Change(const plattform::Wert& wert);

    /// The language text of `schluessel`, or `ersatz` when the table has none.
    std::string Meldungstext(const char* schluessel, const std::string& ersatz) const;
    /// True when row `zeile` has a definition whose limits and level are all known: only such a
    /// row takes a value.
    bool ZeileBekannt(int zeile) const;

    /// The page's preset database: module name + "\\" + module name + ".mdb".
    std::string PresetDatenbank() const;
    /// The record key (variable, offset) of a row with a record, or nothing for other rows.
    std::optional<std::pair<std::string, int16_t>> Zeilenschluessel(int zeile) const;

    /// Name of a process variable of the current machine:
    /// "Ch1." + designation + "_T_zeiten<.m" + designation + suffix.
    std::string MaschinenVariable(const std::string& suffix) const;
    /// Language text key "@" + module name + "." + designation + "." + n.
    std::string TextSchluessel(int n) const;

    // Instance state.
    std::array<PresetDef, MaxZeile + 1> ZeilenDef{};
    /// Per row: the definition as the page build made it. Only what differs from it is the
    /// operator's change and goes back to the database.
    std::array<PresetDef, MaxZeile + 1> ZeilenDefGebaut{};
    std::array<TastenDef, 11> Tasten{};
    bool Geaendert = false;
    bool GrenzModus = false;
    bool OkEscAktiv = false;
    int16_t AktZeile = 0;
    std::array<int32_t, 12> TastenFarbe{};
    int16_t Maschine = 0;
    std::string MaschinenBez;
    int16_t PasswortStufe = 0;
    int16_t EingabeErlaubt = 0;
    std::string OCXName;
    int16_t AnzahlRechts = 0;
    bool Mit3DD = false;
    std::array<int16_t, 17> ZeilenFormat{};
    /// The preset database was read at the last page build; without it no row takes a value.
    bool DefinitionenGelesen = false;
    /// Per row: the operator entered a value since the machine's values were read.
    std::array<bool, MaxZeile + 1> Eingegeben{};
    /// Per row: the machine's element as last read (empty when it could not be read).
    std::array<plattform::Wert, MaxZeile + 1> MaschinenWert{};
    /// The row whose field the input panel edits.
    int16_t EingabeZeile = 0;
    /// What the operator must hear after a written OK (rows the machine holds differently),
    /// shown once the change notice is out; empty when nothing.
    std::string NachOkMeldung;

    // Children of the designed layout; row arrays are indexed by row, null where a row has none.
    plattform::Header* Header = nullptr;
    plattform::Fußzeile* Fußzeile = nullptr;
    plattform::VWSIndex* Überschrift1 = nullptr;
    plattform::VWSIndex* Überschrift2 = nullptr;
    std::array<plattform::VWSIndex*, MaxZeile + 1> Beschriftung{};
    std::array<plattform::VWSVarIn*, MaxZeile + 1> Sollwert{};
    std::array<plattform::VWSIndex*, MaxZeile + 1> Einheit{};
    std::array<plattform::VWSIndex*, MaxZeile + 1> DDBeschriftung{};
    std::array<plattform::VWSIndex*, MaxZeile + 1> DDEinheit{};
    std::array<plattform::Label*, MaxZeile + 1> Istwert{};
    std::array<plattform::Feld*, 3> Feld{};
    plattform::Eingabemaske* Eingabemaske = nullptr;
    plattform::IniEingabe* IniEingabe = nullptr;
    plattform::VWSVarServer* DDZahlEmpfang_2 = nullptr;
    plattform::VWSVarServer* DDZahlEmpfang_4 = nullptr;
    plattform::VWSVarServer* DDZahlEmpfang_6 = nullptr;
    plattform::VWSLangSelect* VWLanguage = nullptr;

    /// A child by its row index; error 9 for an index the array has no control for.
    template <class T>
    static T& kind(const std::array<T*, MaxZeile + 1>& feld, int zeile) {
        if (zeile < 0 || zeile > MaxZeile || feld[static_cast<std::size_t>(zeile)] == nullptr)
            keinKind(zeile);
        return *feld[static_cast<std::size_t>(zeile)];
    }
    /// A single child; error 91 when it does not exist.
    template <class T>
    static T& objekt(T* kind) {
        if (kind == nullptr) keinObjekt();
        return *kind;
    }
    /// The container the page lives in, with its drawing surface.
    plattform::Seitencontainer& container() { return container_; }

  private:
    [[noreturn]] static void keinKind(int zeile);
    [[noreturn]] static void keinObjekt();

    plattform::Seitencontainer& container_;
};

}  // namespace zyklora
