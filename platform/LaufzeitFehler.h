#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zyklora::plattform {

/// A run-time error as the page traps it: a classic error number, a description and a source.
class LaufzeitFehler : public std::runtime_error {
  public:
    LaufzeitFehler(int32_t nummer, std::string beschreibung, std::string quelle);

    /// The error with the classic description of its number, e.g. 6 "Overflow".
    static LaufzeitFehler klassisch(int32_t nummer, std::string quelle, std::string zusatz = {});

    /// The classic description of an error number; "Application-defined or object-defined error"
    /// for numbers without one.
    static std::string beschreibungVon(int32_t nummer);

    int32_t nummer() const { return nummer_; }
    const std::string& beschreibung() const { return beschreibung_; }
    const std::string& quelle() const { return quelle_; }

  private:
    int32_t nummer_;
    std::string beschreibung_;
    std::string quelle_;
};

/// Classic error numbers used across the panel.
namespace fehler {
inline constexpr int32_t UngueltigerAufruf = 5;
inline constexpr int32_t Ueberlauf = 6;
inline constexpr int32_t KeinSpeicher = 7;
inline constexpr int32_t IndexAusserhalb = 9;
inline constexpr int32_t DivisionDurchNull = 11;
inline constexpr int32_t TypenUnvertraeglich = 13;
inline constexpr int32_t DateiNichtGefunden = 53;
inline constexpr int32_t ZugriffVerweigert = 70;
inline constexpr int32_t PfadZugriff = 75;
inline constexpr int32_t ObjektNichtGesetzt = 91;
inline constexpr int32_t NullUngueltig = 94;
inline constexpr int32_t UngueltigerEigenschaftswert = 380;
inline constexpr int32_t ObjektNichtErzeugbar = 429;
inline constexpr int32_t EigenschaftFehlt = 438;
inline constexpr int32_t UngueltigesBild = 481;
inline constexpr int32_t KeinAktuellerDatensatz = 3021;
/// The machine line: the broker or the machine is not reachable, or its values are stale.
inline constexpr int32_t NichtErreichbar = 4401;
/// The machine refused a write: the variable changed since the value it was based on.
inline constexpr int32_t Konflikt = 4402;
/// The machine refused a write for another reason (its answer says which), or did not answer.
inline constexpr int32_t Abgewiesen = 4403;
}  // namespace fehler

}  // namespace zyklora::plattform
