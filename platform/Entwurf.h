#pragma once

#include <cstdint>
#include <string>

namespace zyklora::plattform {

/// One child control as the page's designer placed it: what the container needs to create it.
struct Entwurf {
    std::string name;
    int16_t index = -1;
    float left = 0, top = 0, width = 0, height = 0;
    /// Font "Lucida Sans Unicode" bold at this size in points; 0 for controls without a font.
    float schriftgroesse = 0;
    /// Text alignment of labels: 0 left, 1 right, 2 centre.
    int16_t ausrichtung = 0;
    /// Placeholder text or caption.
    std::string text;
    /// Variable a setpoint field is bound to.
    std::string variable;
    /// Raw units per display unit of a setpoint field (1000: milliseconds shown as seconds).
    double anzeigeFaktor = 1.0;
    /// Edges a frame line draws.
    bool links = false, rechts = false, oben = false, unten = false;
    /// Layout settings of the limits panel.
    bool passwort = false, grenzen = false;
};

}  // namespace zyklora::plattform
