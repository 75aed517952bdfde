#pragma once

#include <cstdint>

namespace zyklora {

class Zyklora;

/// The open or locked look of the page's setpoint rows.
class Zeilendarstellung {
  public:
    /// Rows 1 … 16, 21 … 28, 31, 33, 35: a row whose level is above the operator's is locked
    /// (field disabled, texts grey), the others open (black; a dark green field stays green
    /// only with `MitGruen`).
    static void EingabeDarstellen(Zyklora& seite, bool MitGruen);
    /// Whether `zeile` is a setpoint row.
    static bool istSollwertzeile(int zeile);

    static constexpr int32_t Schwarz = 0x000000;
    static constexpr int32_t Grau = 0x808080;
    static constexpr int32_t Dunkelgruen = 0x008000;
};

}  // namespace zyklora
