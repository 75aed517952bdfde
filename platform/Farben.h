#pragma once

#include <cstdint>

namespace zyklora::plattform {

/// The colours of the page and its controls, as the page hands them to its controls: a long
/// 0x00BBGGRR (blue in the high byte, red in the low one). Qt widgets turn them into their own
/// colour with `alsQFarbe`.
namespace farbe {
/// Text of open rows and of every label and field until told otherwise, the row separators.
constexpr int32_t Schwarz = 0x000000;
/// Lit edges of raised frames, background of fields that show a value, text on the header bar.
constexpr int32_t Weiss = 0xFFFFFF;
/// Text of locked rows, shadow edges of raised frames.
constexpr int32_t Grau = 0x808080;
/// The panel's grey: page background, a footer key at rest.
constexpr int32_t Hellgrau = 0xC0C0C0;
/// A setpoint field whose value the operator entered and the machine does not hold yet.
constexpr int32_t Dunkelgruen = 0x008000;
/// The limits key while limits entry is on.
constexpr int32_t Gruen = 0x00FF00;
/// A setpoint field whose value the machine holds differently from what was entered.
constexpr int32_t Rot = 0x0000C0;
/// Why an input panel refuses an entry, and the header's notice behind it.
constexpr int32_t Meldungsrot = 0x0000B0;
/// Background of the header bar.
constexpr int32_t Kopfblau = 0x6F4A2B;
}  // namespace farbe

}  // namespace zyklora::plattform
