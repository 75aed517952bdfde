/*
 * Reads single integers and truth values from INI files and, on request, tells the operator when
 * an entry cannot be used. Both readers first settle the path with the same helper, then query the
 * profile service, then test the answer. Each of these steps runs in a trap, so a failure there is
 * reported and the result keeps its starting value.
 */
#include "config/Profilwerte.h"

#include <optional>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "platform/Textform.h"
#include "platform/services/ProfilDatei.h"

namespace zyklora {

namespace {

// The text read of the profile service copies at most 254 characters.
constexpr std::size_t Puffer = 255;

std::string nichtGefunden(const std::string& datei, const std::string& sektion,
                          const std::string& eintrag) {
    return "File '" + datei + "' or Section [" + sektion + "] or Entry '" + eintrag + "' not found";
}

// The file to read: `datei` itself, or resolved against the panel folder. False when the
// resolution failed (reported through the caller's trap).
bool pfadFuer(Trap& trap, const std::string& datei, int16_t aufloesen, std::string& pfad) {
    pfad = datei;
    if (aufloesen == 0) return true;
    bool aufgeloest = false;
    trap([&] {
        pfad = MGlobal::Umgebung().Pfad(datei);
        aufgeloest = true;
    });
    return aufgeloest;
}

}  // namespace

int16_t LoadIniInteger(std::string Sektion, std::string Eintrag, std::string Datei,
                       int16_t PfadAufloesen, int16_t Melden) {
    Trap trap("LoadIniInteger");
    std::string pfad;
    int16_t wert = 0;
    if (!pfadFuer(trap, Datei, PfadAufloesen, pfad)) return wert;  // no read after a failure
    trap([&] {
        int64_t antwort = plattform::ProfilDatei::ausDatei(pfad).ganzzahl(Sektion, Eintrag, -1);
        // Masking keeps the low 16 bits and the signed cast reads them as two's complement: 40000
        // becomes -25536, while -1 stays -1.
        wert =
            static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(antwort) & 0xFFFFu));
    });
    // A failed read leaves wert at 0, so the operator gets no not-found message on top of the
    // trap's report.
    if (trap.test([&] { return wert == -1 && Melden == -1; }))
        trap([&] { MGlobal::Meldung(nichtGefunden(Datei, Sektion, Eintrag)); });
    return wert;
}

bool LoadIniBoolean(std::string Sektion, std::string Eintrag, std::string Datei,
                    int16_t PfadAufloesen, int16_t Melden) {
    Trap trap("LoadIniBoolean");
    std::string pfad;
    std::string wort;
    int16_t n = 0;
    if (pfadFuer(trap, Datei, PfadAufloesen, pfad)) {
        trap([&] {
            std::optional<std::string> text =
                plattform::ProfilDatei::ausDatei(pfad).text(Sektion, Eintrag);
            std::string t = text ? text->substr(0, Puffer - 1) : std::string();
            n = static_cast<int16_t>(t.size());
            wort = plattform::gross(t);
        });
    }
    // Unlike in the integer reader, a failed path or read also arrives here, with wort empty, so
    // with Melden -1 the message still appears.
    if (trap.test([&] { return !((wort == "TRUE" || wort == "FALSE") && n != 0) && Melden == -1; }))
        trap([&] { MGlobal::Meldung(nichtGefunden(Datei, Sektion, Eintrag)); });
    return wort == "TRUE";
}

}  // namespace zyklora
