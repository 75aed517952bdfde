#pragma once

#include <cstdint>

namespace zyklora::plattform::farbe {

/// The colours the page and its controls use, as colour values 0x00BBGGRR.
inline constexpr int32_t Schwarz = 0x000000;
inline constexpr int32_t Weiss = 0xFFFFFF;
/// Locked rows' texts; the lower and right edge of a raised frame.
inline constexpr int32_t Grau = 0x808080;
/// A footer key that is off or has no colour of its own.
inline constexpr int32_t Hellgrau = 0xC0C0C0;
/// An entered value that is pending.
inline constexpr int32_t Dunkelgruen = 0x008000;
/// Key 4 while limits-edit mode is on.
inline constexpr int32_t Gruen = 0x00FF00;
/// A row the machine holds differently from what was entered.
inline constexpr int32_t Rot = 0x0000C0;

}  // namespace zyklora::plattform::farbe
