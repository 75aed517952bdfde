#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyklora {

/// What a row of the page shows.
enum class Zeilenart : uint8_t {
    Zeit,        ///< a timer preset: milliseconds on the machine, seconds, minutes or hours shown
    Zaehler,     ///< a counter preset: a 16-bit word on the machine
    DDSollwert,  ///< the setpoint of a DD counter pair: 32 bits on the machine
    DDIstwert,   ///< the live actual value of a DD counter pair: shown, never entered
};

/// One row of the page: where it sits, what of the machine it shows and how.
struct Zeile {
    /// The row index the page's children and texts are numbered by.
    int16_t nummer;
    Zeilenart art;
    /// Suffix of the machine variable the row shows ("_zeiten>"), as
    /// `Sitzung::MaschinenVariable` completes it.
    const char* variable;
    /// Element of that variable the row shows; -1 when the variable is a single value.
    int16_t element;
    /// Slot in its column of the design, counted from the top.
    int16_t platz;
    /// The row sits in the left column.
    bool links;
    /// DD pair 1 … 3 of a DD row; 0 for other rows.
    int16_t ddPaar;
    /// The panel's edit variable the setpoint field is bound to; empty for an actual value.
    const char* editVariable;
    /// The receiver that watches an actual value's machine variable ("DDZahlEmpfang_2"); its
    /// change event is this name + "_Change". Empty for a setpoint row.
    const char* empfaenger;

    /// True when the operator enters a value here (every row but an actual value).
    bool istSollwert() const { return art != Zeilenart::DDIstwert; }
    /// True when the preset database holds a record for the row (the setpoint rows).
    bool hatDatensatz() const { return istSollwert(); }
    /// Offset of the row's record: its element, 0 for a single value.
    int16_t offset() const { return element < 0 ? int16_t{0} : element; }
    /// Language text number of the row's caption.
    int textNr() const { return nummer + 10; }
    /// Language text number of the row's unit; a timer row's depends on its format (1 seconds,
    /// 2 minutes, 3 hours).
    int einheitTextNr(int16_t zeitformat) const;
    /// Decimals the row keeps: milliseconds for a timer in seconds, whole numbers otherwise.
    int16_t nachkommastellen() const { return art == Zeilenart::Zeit ? 3 : 0; }
};

/// A machine variable of the page's setpoints and the rows it fills.
struct Sollwertvariable {
    const char* variable;
    /// Row of its element 0.
    int16_t ersteZeile;
    /// Number of elements; 0 for a single value.
    int16_t elemente;
    /// How many rows it fills.
    int zeilen() const { return elemente == 0 ? 1 : elemente; }
};

/// The page's rows, one table that every routine asks instead of spelling out row ranges.
namespace Zeilentabelle {
/// Highest row index; arrays indexed by row have room for 1 … MaxZeile.
inline constexpr int MaxZeile = 40;
/// Number of timer rows (1 … 16) and of counter rows (21 … 28).
inline constexpr int AnzahlZeiten = 16;
inline constexpr int AnzahlZaehler = 8;
/// Number of DD counter pairs (rows 31/32, 33/34, 35/36).
inline constexpr int AnzahlDDPaare = 3;

/// Every row, in index order.
const std::vector<Zeile>& alle();
/// The row of index `nummer`, or null for an index without a row.
const Zeile* finde(int nummer);
/// True for a row the operator enters a value in.
bool istSollwertzeile(int nummer);
/// True for a row of art `art`.
bool ist(int nummer, Zeilenart art);
/// The rows of art `art`, in index order.
std::vector<const Zeile*> zeilen(Zeilenart art);
/// The machine variables of the setpoint rows, in the order they are read and written.
const std::vector<Sollwertvariable>& sollwertVariablen();
/// The row of the actual value of DD pair `paar` (1 … 3); null for another number.
const Zeile* ddIstwert(int paar);
}  // namespace Zeilentabelle

}  // namespace zyklora
