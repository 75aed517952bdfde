#pragma once

#include <functional>

#include "platform/Eingabemaske.h"
#include "platform/Entwurf.h"
#include "platform/Feld.h"
#include "platform/Fusszeile.h"
#include "platform/Header.h"
#include "platform/IniEingabe.h"
#include "platform/Label.h"
#include "platform/VWSIndex.h"
#include "platform/VWSLangSelect.h"
#include "platform/VWSVarIn.h"
#include "platform/VWSVarServer.h"
#include "platform/Zeichenflaeche.h"

namespace zyklora::plattform {

/// The host's container of one page: creates the page's designed children, owns them, and
/// holds the page's own size. Created children live as long as the container.
class Seitencontainer {
  public:
    virtual ~Seitencontainer() = default;

    virtual VWSIndex* erzeugeVWSIndex(const Entwurf& entwurf) = 0;
    virtual VWSVarIn* erzeugeVWSVarIn(const Entwurf& entwurf) = 0;
    virtual VWSVarServer* erzeugeVWSVarServer(const Entwurf& entwurf) = 0;
    virtual VWSLangSelect* erzeugeVWSLangSelect(const Entwurf& entwurf) = 0;
    virtual Label* erzeugeLabel(const Entwurf& entwurf) = 0;
    virtual Fußzeile* erzeugeFußzeile(const Entwurf& entwurf) = 0;
    virtual Eingabemaske* erzeugeEingabemaske(const Entwurf& entwurf) = 0;
    virtual IniEingabe* erzeugeIniEingabe(const Entwurf& entwurf) = 0;
    virtual Header* erzeugeHeader(const Entwurf& entwurf) = 0;
    virtual Feld* erzeugeFeld(const Entwurf& entwurf) = 0;

    /// Twips per screen pixel (1440 / logical dots per inch).
    virtual float twipsProPixelX() const = 0;
    virtual float twipsProPixelY() const = 0;

    /// The page's own size in twips.
    virtual float Width() const = 0;
    virtual void setWidth(float twips) = 0;
    virtual float Height() const = 0;
    virtual void setHeight(float twips) = 0;
    /// Called whenever the host changes the page's size.
    virtual void beiResize(std::function<void()> handler) = 0;
    /// The page's own drawing surface.
    virtual Zeichenflaeche& flaeche() = 0;
};

}  // namespace zyklora::plattform
