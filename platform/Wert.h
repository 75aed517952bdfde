#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zyklora::plattform {

/// Types a `Wert` can carry; `Feld` is an array that knows its element type.
enum class WertTyp { Empty, Null, Boolean, Integer, Long, Single, Double, String, Feld };

/// The variant that carries every value crossing the process-variable runtime and the controls.
///
/// Conversions follow the page's rules: integers round half to even and overflow is error 6,
/// text converts to a number only when the whole text is one (error 13 otherwise), Null
/// converts to nothing (error 94). Storing into an array element converts to the element type.
class Wert {
  public:
    struct NullWert {
        bool operator==(const NullWert&) const = default;
    };

    Wert() = default;
    Wert(bool b) : daten_(b) {}
    Wert(int16_t i) : daten_(i) {}
    Wert(int32_t l) : daten_(l) {}
    Wert(float f) : daten_(f) {}
    Wert(double d) : daten_(d) {}
    Wert(std::string s) : daten_(std::move(s)) {}
    Wert(const char* s) : daten_(std::string(s)) {}

    static Wert null();
    /// An array of `anzahl` elements of `elementTyp`, each zero, False or empty.
    static Wert feld(WertTyp elementTyp, std::size_t anzahl);

    WertTyp typ() const;
    bool istFeld() const { return typ() == WertTyp::Feld; }
    bool istLeer() const { return typ() == WertTyp::Empty; }
    bool istNumerisch() const;

    /// Element type and size of an array; error 13 for a value that is no array.
    WertTyp elementTyp() const;
    std::size_t anzahl() const;
    /// Element `index` (from 0); error 9 outside the array, 13 for no array.
    const Wert& element(std::size_t index) const;
    /// Stores `wert` converted to the element type; the element keeps its value on error.
    void setzeElement(std::size_t index, const Wert& wert);

    int16_t alsInteger() const;
    int32_t alsLong() const;
    float alsSingle() const;
    double alsDouble() const;
    bool alsBoolean() const;
    /// Numbers as the system writes them: "1.5", "90000", "True".
    std::string alsString() const;
    /// This value converted to `ziel` (arrays only to arrays of the same element type).
    Wert umgewandelt(WertTyp ziel) const;

    bool operator==(const Wert& anderer) const;

    /// The type's name as the runtime reports it ("Integer", "Double", "Long()" …).
    static std::string typName(WertTyp typ);

  private:
    struct Feldinhalt {
        WertTyp elementTyp;
        std::vector<Wert> elemente;
        bool operator==(const Feldinhalt& anderer) const = default;
    };

    std::variant<std::monostate, NullWert, bool, int16_t, int32_t, float, double, std::string,
                 std::shared_ptr<Feldinhalt>>
        daten_;

    Feldinhalt& eigenesFeld();
    const Feldinhalt& feldinhalt() const;
};

/// Writes the value as "Type:text" ("Long:90000", "Array(Integer)[…]") for logs and tests.
std::ostream& operator<<(std::ostream& aus, const Wert& wert);

}  // namespace zyklora::plattform
