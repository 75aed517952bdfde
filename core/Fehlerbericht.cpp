/*
 * Forwards error reports to one display that the whole process shares, and counts them. Nothing
 * thrown on the way gets out, since the traps report from inside their own catch handlers.
 */
#include "core/Fehlerbericht.h"

#include <iostream>

#include "platform/Plattform.h"

namespace zyklora {

namespace MGlobal {
std::unique_ptr<plattform::Fehlermelder> Fehlermelder;
int16_t FehlerAnzahl = 0;
}  // namespace MGlobal

void ErrMessage(const double& nummer, const std::string& beschreibung, const std::string& quelle,
                const std::string& prozedur) noexcept {
    bool erste = false;
    try {
        if (!MGlobal::Fehlermelder) {
            // If creation throws, the pointer stays empty and the next report tries again.
            MGlobal::Fehlermelder = plattform::Plattform::instanz().erzeugeFehlermelder();
            erste = true;
        }
        MGlobal::Fehlermelder->ErrMessage(nummer, beschreibung, quelle, prozedur, erste);
    } catch (...) {
        // The page goes on without a display; the report must not be lost silently.
        try {
            std::cerr << "zyklora: error " << nummer << " in " << prozedur << ": " << beschreibung
                      << " (" << quelle << ") - the error display failed\n";
        } catch (...) {
        }
    }
    // Counted even when the display failed; the limit keeps the int16_t from wrapping to a
    // negative number.
    if (MGlobal::FehlerAnzahl < INT16_MAX) ++MGlobal::FehlerAnzahl;
}

}  // namespace zyklora
