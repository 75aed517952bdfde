#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// What a preset row may hold: bounds in order, a level the page knows, and bounds the
/// machine's variable of the row can hold. One rule for the import and the page's write-back.
class Presetregeln {
  public:
    /// The highest password level.
    static constexpr int64_t StufeMax = 5;
    /// "the levels 0 ... 5", for messages about a level.
    static std::string stufenText();
    /// A range of numbers, both ends included.
    struct Bereich {
        double unten, oben;
        /// "-32768 ... 32767", for messages.
        std::string text() const;
    };
    /// What an offset or a level of a row is held in: the page's 16-bit integer.
    static constexpr Bereich Wort{-32768, 32767};
    /// What the machine's variable of a row holds, in its own unit: a counter's 16-bit word
    /// (shown unsigned when its row cannot be negative), a time's signed 32-bit milliseconds.
    static constexpr Bereich Zaehlerwort{0, 65535};
    static constexpr Bereich ZaehlerwortMitVorzeichen{-32768, 32767};
    static constexpr Bereich ZeitMs{-2147483648.0, 2147483647.0};

    /// The bounds of a row, in the order of `Zeile::grenzen`.
    enum Grenze { abs_min, abs_max, Min, Max };

    /// The values of a row; nothing is a value that is not known and not checked.
    struct Zeile {
        std::string var_name;
        std::array<std::optional<double>, 4> grenzen;
        std::optional<int64_t> Pass;
        /// How a message names each value (as the user wrote it, or the number): the four
        /// bounds, then the level.
        std::array<std::string, 5> texte;
        /// The bounds checked against what the machine's variable holds.
        std::array<bool, 4> imBereich{true, true, true, true};
    };

    /// The problems of the row, each a message; none when the row can be stored.
    static std::vector<std::string> probleme(const Zeile& z);
};

}  // namespace zyklora::plattform
