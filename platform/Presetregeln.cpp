#include "platform/Presetregeln.h"

#include "platform/Textform.h"

namespace zyklora::plattform {

namespace {

// `ende` is written in small letters.
bool endetMit(const std::string& text, const std::string& ende) {
    return klein(text).ends_with(ende);
}

}  // namespace

std::string Presetregeln::Bereich::text() const {
    return zahlText(unten) + " ... " + zahlText(oben);
}

std::string Presetregeln::stufenText() {
    return "the levels 0 ... " + std::to_string(StufeMax);
}

std::vector<std::string> Presetregeln::probleme(const Zeile& z) {
    std::vector<std::string> fehler;
    const char* const namen[] = {"abs_min", "abs_max", "Min", "Max"};
    // "`erste` is above (below) `zweite`" when it is; an unknown bound is not compared.
    auto ordnung = [&](Grenze erste, bool ueber, Grenze zweite) {
        const auto& a = z.grenzen[erste];
        const auto& b = z.grenzen[zweite];
        if (a && b && (ueber ? *a > *b : *a < *b))
            fehler.push_back(std::string(namen[erste]) + " " + z.texte[erste] + " is " +
                             (ueber ? "above " : "below ") + namen[zweite] + " " + z.texte[zweite]);
    };
    ordnung(abs_min, true, abs_max);
    ordnung(Min, true, Max);
    ordnung(Min, false, abs_min);
    ordnung(Max, true, abs_max);
    if (z.Pass && (*z.Pass < 0 || *z.Pass > StufeMax))
        fehler.push_back("Pass " + z.texte[4] + " is outside " + stufenText());
    // Bounds the machine's variable cannot hold would reach it changed.
    auto innerhalb = [&](const Bereich& b, const std::string& was) {
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& w = z.grenzen[i];
            if (z.imBereich[i] && w && !(*w >= b.unten && *w <= b.oben))
                fehler.push_back(std::string(namen[i]) + " " + z.texte[i] + " is outside " +
                                 b.text() + ", " + was);
        }
    };
    if (endetMit(z.var_name, "_zaehler>")) {
        // Without a known abs_min the row may be negative: the wider signed range is not
        // assumed, the unsigned word is.
        if (z.grenzen[abs_min].value_or(0) >= 0)
            innerhalb(Zaehlerwort, "what a counter word holds");
        else
            innerhalb(ZaehlerwortMitVorzeichen, "what a counter word that can be negative holds");
    } else if (endetMit(z.var_name, "_zeiten>")) {
        // Bounds of timer rows are seconds.
        innerhalb({ZeitMs.unten / 1000, ZeitMs.oben / 1000},
                  "the seconds the machine's millisecond time holds");
    }
    return fehler;
}

}  // namespace zyklora::plattform
