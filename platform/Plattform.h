#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Aenderungen.h"
#include "platform/Bild.h"
#include "platform/Fehlermelder.h"
#include "platform/Meldungen.h"
#include "platform/ProzessVariablen.h"
#include "platform/Sprachtexte.h"
#include "platform/Umgebung.h"

namespace zyklora::plattform {

/// The process-wide services a page finds: installed by the host (or a test) before a page is
/// created, shared by all pages of the process.
class Plattform {
  public:
    using UmgebungsFabrik = std::function<std::unique_ptr<Umgebung>()>;
    using FehlermelderFabrik = std::function<std::unique_ptr<Fehlermelder>()>;
    using BildLader = std::function<std::shared_ptr<Bild>(const std::string& pfad)>;

    static Plattform& instanz();

    void setzeVariablen(std::shared_ptr<ProzessVariablen> variablen);
    /// The runtime; error 91 when none is installed.
    ProzessVariablen& variablen() const;
    bool hatVariablen() const { return variablen_ != nullptr; }
    /// The runtime, shared with whoever must outlive a replacement of it; may be null.
    std::shared_ptr<ProzessVariablen> variablenZeiger() const { return variablen_; }

    void setzeUmgebungsFabrik(UmgebungsFabrik fabrik);
    /// A new environment object; error 429 when none can be created.
    std::unique_ptr<Umgebung> erzeugeUmgebung() const;
    /// The process's environment object, created on first use and kept until the services
    /// are replaced; error 429 when none can be created.
    Umgebung& umgebung();

    void setzeFehlermelderFabrik(FehlermelderFabrik fabrik);
    /// A new error display; error 429 when none can be created.
    std::unique_ptr<Fehlermelder> erzeugeFehlermelder() const;

    void setzeMeldungen(std::shared_ptr<Meldungen> meldungen);
    /// The message boxes; error 91 when none are installed.
    Meldungen& meldungen() const;

    void setzeSprachtexte(std::shared_ptr<Sprachtexte> texte);
    /// The language texts, or null when none are installed.
    Sprachtexte* sprachtexte() const;

    void setzeAenderungen(std::shared_ptr<Aenderungen> aenderungen);
    /// The change log; error 91 when none is installed, so that nothing is changed unlogged.
    Aenderungen& aenderungen() const;
    void setzeBildLader(BildLader lader);
    /// The picture in `pfad`; error 481 when it cannot be loaded.
    std::shared_ptr<Bild> bildLaden(const std::string& pfad) const;

    /// Removes every service (the state of a new process).
    void zuruecksetzen();

  private:
    std::shared_ptr<ProzessVariablen> variablen_;
    UmgebungsFabrik umgebungsFabrik_;
    std::shared_ptr<Umgebung> umgebung_;
    FehlermelderFabrik fehlermelderFabrik_;
    std::shared_ptr<Meldungen> meldungen_;
    std::shared_ptr<Sprachtexte> sprachtexte_;
    BildLader bildLader_;
    std::shared_ptr<Aenderungen> aenderungen_;
};

/// The text of `schluessel` in the active language, or `englisch` when no table holds it (no
/// tables installed, or a key added after the panel folder's tables were written). Texts around
/// the page use keys "Panel.<name>"; "%1" … in a text are filled in by the caller.
std::string sprachtext(const std::string& schluessel, const std::string& englisch);

}  // namespace zyklora::plattform
