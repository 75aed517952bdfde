#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Footer key bar of eleven keys, numbered 1 … 11; every member is indexed by the key.
class Fußzeile : public Steuerelement {
  public:
    static constexpr int AnzahlTasten = 11;

    virtual void setTasteFreigabe(uint8_t taste, bool freigabe) = 0;
    virtual bool tasteFreigabe(uint8_t taste) const = 0;
    virtual void setTasteTextNr(uint8_t taste, int16_t textNr) = 0;
    virtual int16_t tasteTextNr(uint8_t taste) const = 0;
    virtual void setTasteHintergrund(uint8_t taste, int32_t farbe) = 0;
    virtual int32_t TasteHintergrundLesen(int16_t taste) const = 0;
    /// Picture file of the key, relative to the panel folder.
    virtual void setTasteBild(uint8_t taste, const std::string& bild) = 0;
    virtual std::string tasteBild(uint8_t taste) const = 0;
    /// Raised with the key number when a key is pressed.
    virtual void beiTasteClick(std::function<void(int16_t taste)> handler) = 0;
};

}  // namespace zyklora::plattform

namespace zyklora::plattform {
/// ASCII name of the footer interface, for code generators that read only ASCII names.
using FusszeileSchnittstelle = Fußzeile;
}  // namespace zyklora::plattform
