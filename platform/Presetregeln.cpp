#include "platform/Presetregeln.h"

#include <cctype>
#include <charconv>

namespace zyklora::plattform {

namespace {

// What the machine's variables hold: a counter is a 16-bit word, shown unsigned when its row
// cannot be negative; a time is a signed 32-bit count of milliseconds.
constexpr double WortMin = -32768, WortMax = 32767, WortOhneVorzeichenMax = 65535;
constexpr double ZeitMin = -2147483.648, ZeitMax = 2147483.647;

bool endetMit(const std::string& text, const std::string& ende) {
    if (text.size() < ende.size()) return false;
    for (std::size_t i = 0; i < ende.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ende.size() + i])) != ende[i])
            return false;
    return true;
}

std::string text(double v) {
    char puffer[64];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, v);
    return fehler == std::errc() ? std::string(puffer, ende) : std::string("?");
}

}  // namespace

std::vector<std::string> Presetregeln::probleme(const Zeile& z) {
    std::vector<std::string> fehler;
    const char* const namen[] = {"abs_min", "abs_max", "Min", "Max"};
    // "`erste` is above (below) `zweite`" when it is; an unknown bound is not compared.
    auto ordnung = [&](Grenze erste, bool ueber, Grenze zweite) {
        const auto& a = z.grenzen[erste];
        const auto& b = z.grenzen[zweite];
        if (a && b && (ueber ? *a > *b : *a < *b))
            fehler.push_back(std::string(namen[erste]) + " " + z.texte[erste] + " is " +
                             (ueber ? "above " : "below ") + namen[zweite] + " " +
                             z.texte[zweite]);
    };
    ordnung(abs_min, true, abs_max);
    ordnung(Min, true, Max);
    ordnung(Min, false, abs_min);
    ordnung(Max, true, abs_max);
    if (z.Pass && (*z.Pass < 0 || *z.Pass > StufeMax))
        fehler.push_back("Pass " + z.texte[4] + " is outside the levels 0 ... 5");
    // Bounds the machine's variable cannot hold would reach it changed.
    auto innerhalb = [&](double unten, double oben, const std::string& was) {
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& w = z.grenzen[i];
            if (z.imBereich[i] && w && !(*w >= unten && *w <= oben))
                fehler.push_back(std::string(namen[i]) + " " + z.texte[i] + " is outside " +
                                 text(unten) + " ... " + text(oben) + ", " + was);
        }
    };
    if (endetMit(z.var_name, "_zaehler>")) {
        // Without a known abs_min the row may be negative: the wider signed range is not
        // assumed, the unsigned word is.
        if (z.grenzen[abs_min].value_or(0) >= 0)
            innerhalb(0, WortOhneVorzeichenMax, "what a counter word holds");
        else
            innerhalb(WortMin, WortMax, "what a counter word that can be negative holds");
    } else if (endetMit(z.var_name, "_zeiten>")) {
        innerhalb(ZeitMin, ZeitMax, "the seconds the machine's millisecond time holds");
    }
    return fehler;
}

}  // namespace zyklora::plattform
