/*
 * Derives variable names, text keys, file paths and row formats from the module name, machine
 * designation and row table, without changing the session.
 */
#include "page/Sitzung.h"

namespace zyklora {

// For designation "M1" and suffix ".x" this gives "Ch1.M1_T_zeiten<.mM1.x".
std::string Sitzung::MaschinenVariable(const std::string& suffix) const {
    return "Ch1." + MaschinenBez + "_T_zeiten<.m" + MaschinenBez + suffix;
}

std::string Sitzung::TextSchluessel(int n) const {
    return "@" + OCXName + "." + MaschinenBez + "." + std::to_string(n);
}

std::string Sitzung::PresetDatenbank() const {
    return OCXName + "\\" + OCXName + ".mdb";
}

std::string Sitzung::SeitenIni() const {
    return OCXName + "\\" + OCXName + ".ini";
}

std::optional<std::pair<std::string, int16_t>> Sitzung::Zeilenschluessel(int zeile) const {
    const Zeile* z = Zeilentabelle::finde(zeile);
    if (z == nullptr || !z->hatDatensatz()) return std::nullopt;
    return std::pair(MaschinenVariable(z->variable), z->offset());
}

// The row kind is checked first because ZeilenFormat has entries for timer rows only.
int16_t Sitzung::Format(int zeile) const {
    if (!Zeilentabelle::ist(zeile, Zeilenart::Zeit)) return 0;
    return ZeilenFormat[static_cast<std::size_t>(zeile)];
}

}  // namespace zyklora
