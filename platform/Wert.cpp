/*
 * Converts, compares and prints a variant value. Numbers and texts reach a numeric type through
 * `alsDouble`, which the narrower conversions then round or range-check; `umgewandelt` picks the
 * conversion for a target type, and `setzeElement` uses it to fit a value to an array's element
 * type. Every failure raised here leaves through `abbrechen` as an exception. Arrays sit behind a
 * shared pointer: reads go through `feldinhalt`, writes through `eigenesFeld`, which first
 * detaches the array from other copies.
 */
#include "platform/Wert.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"

namespace zyklora::plattform {

namespace {

const char* const Quelle = "Wert";

// Since this does not return, a `case` may end in it without a `break`, and functions may end in
// it without a return value.
[[noreturn]] void abbrechen(int32_t nummer) {
    throw LaufzeitFehler::klassisch(nummer, Quelle);
}

// A text converts only when all of it (blanks around it aside) is a decimal number.
double textAlsZahl(const std::string& text) {
    std::string s = ohneRand(text);
    if (s.empty()) abbrechen(fehler::TypenUnvertraeglich);
    // `from_chars` would also take "inf" and "nan"; this filter turns such words into a type
    // mismatch.
    for (char c : s) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            abbrechen(fehler::TypenUnvertraeglich);
    }
    // Locale-independent: a point is the decimal separator on every panel.
    const char* anfang = s.c_str();
    // `from_chars` accepts a leading minus but no plus, so "+5" is read from the 5 on.
    if (*anfang == '+') ++anfang;
    double d = 0;
    auto [ende, fehler] = std::from_chars(anfang, s.c_str() + s.size(), d);
    if (fehler == std::errc::result_out_of_range) abbrechen(fehler::Ueberlauf);
    // Parsing stops at the first character that does not fit: "1.2.3" ends after "1.2", and the
    // rest left over makes it a type mismatch.
    if (fehler != std::errc() || ende != s.c_str() + s.size())
        abbrechen(fehler::TypenUnvertraeglich);
    return d;
}

// Rounds half to even, as the integer conversions of the page require.
double gerundet(double d) {
    // NaN has to stop here: it compares false with both bounds in `alsInteger` and `alsLong`, and
    // the cast after them would be undefined. Infinity passes and fails at those bounds.
    if (std::isnan(d)) abbrechen(fehler::Ueberlauf);
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(d);
}

// Numbers as the system writes them, with a point whatever the locale: "1.5", "1E+20".
std::string zahlAlsText(double d, int stellen) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // At most 15 significant digits, a sign, a point and an exponent fit well within this, so the
    // error code below can be ignored.
    char puffer[64];
    auto [ende, fehler] =
        std::to_chars(puffer, puffer + sizeof puffer, d, std::chars_format::general, stellen);
    (void)fehler;
    std::string s(puffer, ende);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // "-0" is written "0".
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

Wert Wert::null() {
    Wert w;
    w.daten_ = NullWert{};
    return w;
}

// Builds the start element by converting Empty to the element type, which yields 0, False or "".
// An array as element type is refused.
Wert Wert::feld(WertTyp elementTyp, std::size_t anzahl) {
    if (elementTyp == WertTyp::Feld) abbrechen(fehler::TypenUnvertraeglich);
    Wert leer;
    Wert element = elementTyp == WertTyp::Empty ? leer : leer.umgewandelt(elementTyp);
    Wert w;
    w.daten_ =
        std::make_shared<Feldinhalt>(Feldinhalt{elementTyp, std::vector<Wert>(anzahl, element)});
    return w;
}

WertTyp Wert::typ() const {
    // The enumerators must stay in the order of the alternatives of `daten_`: index 4 is both
    // `Long` and `int32_t`. Reordering one alone would mislabel values.
    return static_cast<WertTyp>(daten_.index());
}

// Judges the type, not the content: Boolean counts, while Empty and a text such as "12" do not,
// though `alsDouble` converts both.
bool Wert::istNumerisch() const {
    switch (typ()) {
        case WertTyp::Integer:
        case WertTyp::Long:
        case WertTyp::Single:
        case WertTyp::Double:
        case WertTyp::Boolean:
            return true;
        default:
            return false;
    }
}

const Wert::Feldinhalt& Wert::feldinhalt() const {
    if (!istFeld()) abbrechen(fehler::TypenUnvertraeglich);
    return *std::get<std::shared_ptr<Feldinhalt>>(daten_);
}

// Use the returned reference before this value is copied again: a copy made in between shares the
// array and would see the write too.
Wert::Feldinhalt& Wert::eigenesFeld() {
    if (!istFeld()) abbrechen(fehler::TypenUnvertraeglich);
    auto& zeiger = std::get<std::shared_ptr<Feldinhalt>>(daten_);
    // Copies of a value share their array until one of them changes it.
    if (zeiger.use_count() > 1) zeiger = std::make_shared<Feldinhalt>(*zeiger);
    return *zeiger;
}

WertTyp Wert::elementTyp() const {
    return feldinhalt().elementTyp;
}
std::size_t Wert::anzahl() const {
    return feldinhalt().elemente.size();
}

const Wert& Wert::element(std::size_t index) const {
    const Feldinhalt& f = feldinhalt();
    if (index >= f.elemente.size()) abbrechen(fehler::IndexAusserhalb);
    return f.elemente[index];
}

void Wert::setzeElement(std::size_t index, const Wert& wert) {
    // Bounds and conversion are checked before `eigenesFeld`, so a failure neither changes nor
    // duplicates the array. Storing 2.5 into an Integer array stores 2.
    if (index >= feldinhalt().elemente.size()) abbrechen(fehler::IndexAusserhalb);
    WertTyp ziel = feldinhalt().elementTyp;
    // Elements of type Empty take a value of any type as it is. `neu` is a copy of its own, so
    // `wert` may even be an element of this same array.
    Wert neu = ziel == WertTyp::Empty ? wert : wert.umgewandelt(ziel);
    eigenesFeld().elemente[index] = std::move(neu);
}

double Wert::alsDouble() const {
    switch (typ()) {
        case WertTyp::Empty:
            return 0.0;
        case WertTyp::Null:
            abbrechen(fehler::NullUngueltig);
        case WertTyp::Boolean:
            // True counts as -1, not 1, in all numeric conversions.
            return std::get<bool>(daten_) ? -1.0 : 0.0;
        case WertTyp::Integer:
            return std::get<int16_t>(daten_);
        case WertTyp::Long:
            return std::get<int32_t>(daten_);
        case WertTyp::Single:
            return std::get<float>(daten_);
        case WertTyp::Double:
            return std::get<double>(daten_);
        case WertTyp::String:
            return textAlsZahl(std::get<std::string>(daten_));
        case WertTyp::Feld:
            break;
    }
    abbrechen(fehler::TypenUnvertraeglich);
}

int16_t Wert::alsInteger() const {
    double d = gerundet(alsDouble());
    // The check follows the rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
    // overflows.
    if (d < -32768.0 || d > 32767.0) abbrechen(fehler::Ueberlauf);
    return static_cast<int16_t>(d);
}

int32_t Wert::alsLong() const {
    double d = gerundet(alsDouble());
    if (d < -2147483648.0 || d > 2147483647.0) abbrechen(fehler::Ueberlauf);
    return static_cast<int32_t>(d);
}

float Wert::alsSingle() const {
    double d = alsDouble();
    // Only finite values can overflow, such as 1E39; infinity and NaN carry over to `float`
    // unchanged.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        abbrechen(fehler::Ueberlauf);
    return static_cast<float>(d);
}

bool Wert::alsBoolean() const {
    switch (typ()) {
        case WertTyp::Boolean:
            return std::get<bool>(daten_);
        // The words are tried before the number, so "true" works here although `alsDouble` rejects
        // it. Other texts must be numeric: "0.0" is False, "2" is True, "" is a type mismatch.
        case WertTyp::String: {
            const std::string s = ohneRand(std::get<std::string>(daten_));
            if (gleichOhneGrossKlein(s, "True")) return true;
            if (gleichOhneGrossKlein(s, "False")) return false;
            return textAlsZahl(s) != 0.0;
        }
        default:
            // Nothing is rounded first, so 0.3 is True.
            return alsDouble() != 0.0;
    }
}

std::string Wert::alsString() const {
    switch (typ()) {
        case WertTyp::Empty:
            return {};
        case WertTyp::Null:
            abbrechen(fehler::NullUngueltig);
        case WertTyp::Boolean:
            return std::get<bool>(daten_) ? "True" : "False";
        case WertTyp::Integer:
            return std::to_string(std::get<int16_t>(daten_));
        case WertTyp::Long:
            return std::to_string(std::get<int32_t>(daten_));
        case WertTyp::Single:
            // Seven digits hide what widening to `double` adds: a Single 0.1 prints "0.1", not
            // "0.100000001490116".
            return zahlAlsText(std::get<float>(daten_), 7);
        case WertTyp::Double:
            return zahlAlsText(std::get<double>(daten_), 15);
        case WertTyp::String:
            return std::get<std::string>(daten_);
        case WertTyp::Feld:
            break;
    }
    abbrechen(fehler::TypenUnvertraeglich);
}

Wert Wert::umgewandelt(WertTyp ziel) const {
    // Also the one way an array converts to `Feld`; the result shares its content until a write.
    if (ziel == typ()) return *this;
    switch (ziel) {
        // Empty and Null as targets discard the value unread, so even Null converts to Empty
        // without an error.
        case WertTyp::Empty:
            return Wert();
        case WertTyp::Null:
            return null();
        case WertTyp::Boolean:
            return Wert(alsBoolean());
        case WertTyp::Integer:
            return Wert(alsInteger());
        case WertTyp::Long:
            return Wert(alsLong());
        case WertTyp::Single:
            return Wert(alsSingle());
        case WertTyp::Double:
            return Wert(alsDouble());
        case WertTyp::String:
            return Wert(alsString());
        case WertTyp::Feld:
            break;
    }
    abbrechen(fehler::TypenUnvertraeglich);
}

bool Wert::operator==(const Wert& anderer) const {
    // No conversion takes place: Integer 1 and Long 1 are unequal.
    if (typ() != anderer.typ()) return false;
    // The variant's own comparison would compare the array pointers; this compares element type
    // and elements.
    if (istFeld()) return feldinhalt() == anderer.feldinhalt();
    return daten_ == anderer.daten_;
}

std::string Wert::typName(WertTyp typ) {
    switch (typ) {
        case WertTyp::Empty:
            return "Empty";
        case WertTyp::Null:
            return "Null";
        case WertTyp::Boolean:
            return "Boolean";
        case WertTyp::Integer:
            return "Integer";
        case WertTyp::Long:
            return "Long";
        case WertTyp::Single:
            return "Single";
        case WertTyp::Double:
            return "Double";
        case WertTyp::String:
            return "String";
        case WertTyp::Feld:
            return "Array";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& aus, const Wert& wert) {
    aus << Wert::typName(wert.typ());
    switch (wert.typ()) {
        // The name alone is written, as `alsString` would raise an error for Null.
        case WertTyp::Empty:
        case WertTyp::Null:
            return aus;
        // An Integer array of 1 and 2 gives "Array(Integer)[1,2]".
        case WertTyp::Feld: {
            aus << "(" << Wert::typName(wert.elementTyp()) << ")[";
            for (std::size_t i = 0; i < wert.anzahl(); ++i)
                aus << (i ? "," : "") << wert.element(i).alsString();
            return aus << "]";
        }
        default:
            return aus << ":" << wert.alsString();
    }
}

}  // namespace zyklora::plattform
