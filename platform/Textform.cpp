#include "platform/Textform.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zyklora::plattform {

namespace {

// Not the C library's toupper and tolower: they follow the locale Qt takes from the
// environment at start, and in a Turkish one "i" and "I" are no pair, in a Latin-1 one the
// bytes of UTF-8 letters change.
char grossBuchstabe(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char kleinBuchstabe(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string gross(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), grossBuchstabe);
    return s;
}

std::string klein(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), kleinBuchstabe);
    return s;
}

std::string ohneRand(const std::string& s, const char* zeichen) {
    const std::size_t anfang = s.find_first_not_of(zeichen);
    if (anfang == std::string::npos) return {};
    return s.substr(anfang, s.find_last_not_of(zeichen) - anfang + 1);
}

bool gleichOhneGrossKlein(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return kleinBuchstabe(x) == kleinBuchstabe(y); });
}

std::string zahlText(double d) {
    char puffer[64];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, d);
    return fehler == std::errc() ? std::string(puffer, ende) : std::string("?");
}

std::string zahlTextOhneExponent(double d) {
    char puffer[400];  // the largest double has 309 digits before the point
    auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, d, std::chars_format::fixed);
    return fehler == std::errc() ? std::string(puffer, ende) : std::string("?");
}

std::optional<std::string> dreiStellen(double zahl) {
    if (!std::isfinite(zahl)) return std::nullopt;
    // Halves away from zero, as the number pattern "0.000" rounds; above 1.8e305 the product
    // is no number any more.
    const double gerundet = std::round(zahl * 1000.0) / 1000.0;
    if (!std::isfinite(gerundet)) return std::nullopt;
    char puffer[400];  // the largest double has 309 digits before the point
    auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, gerundet, std::chars_format::fixed, 3);
    if (fehler != std::errc()) return std::nullopt;
    std::string s(puffer, ende);
    if (s == "-0.000") s = "0.000";
    return s;
}

std::string einsetzen(const std::string& text, std::initializer_list<std::string> werte) {
    std::string ergebnis;
    ergebnis.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < werte.size()) {
                ergebnis += *(werte.begin() + n);
                ++i;
                continue;
            }
        }
        ergebnis += c;
    }
    return ergebnis;
}

void csvZeile(std::ostream& ausgabe, const std::vector<std::string>& felder) {
    for (std::size_t i = 0; i < felder.size(); ++i) {
        const std::string& f = felder[i];
        if (i > 0) ausgabe << ',';
        const bool quoten = f.find_first_of(",\"\r\n") != std::string::npos ||
                            (!f.empty() && (f.front() == ' ' || f.back() == ' '));
        if (!quoten) {
            ausgabe << f;
            continue;
        }
        ausgabe << '"';
        for (char c : f) ausgabe << (c == '"' ? "\"\"" : std::string(1, c));
        ausgabe << '"';
    }
    ausgabe << '\n';
}

}  // namespace zyklora::plattform
