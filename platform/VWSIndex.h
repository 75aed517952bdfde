#pragma once

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Language label: shows the text stored for its key in the active language. Late-bound
/// members "FontClass" ("LSU" + points), "Alignment" (0 … 2 and their right-to-left 3 … 5)
/// and "Font.Size".
class VWSIndex : public Steuerelement {
  public:
    /// Member 28: the text key.
    virtual void setTextSchluessel(const std::string& schluessel) = 0;
    virtual std::string textSchluessel() const = 0;
    /// The text the label shows for its key (empty for a key without text).
    virtual std::string angezeigterText() const = 0;
    /// The width in twips the text shown needs in the label's font.
    virtual float Textbreite() const = 0;
    /// Member 19: text colour 0x00BBGGRR.
    virtual void setTextFarbe(int32_t farbe) = 0;
    virtual int32_t textFarbe() const = 0;
    virtual void beiMouseDown(MausHandler handler) = 0;
};

}  // namespace zyklora::plattform
