/*
 * Keeps the process's one set of services and hands them to callers. The host stores objects and
 * factories here first; variablen(), meldungen() and aenderungen() then throw while their service
 * is missing, so their callers need no null check. Language texts are optional: sprachtexte() may
 * return null, and sprachtext() falls back to the caller's English.
 */
#include "platform/Plattform.h"

#include "platform/LaufzeitFehler.h"

namespace zyklora::plattform {

namespace {
const char* const Quelle = "Plattform";
}

Plattform& Plattform::instanz() {
    static Plattform plattform;
    return plattform;
}

void Plattform::setzeVariablen(std::shared_ptr<ProzessVariablen> variablen) {
    variablen_ = std::move(variablen);
}

ProzessVariablen& Plattform::variablen() const {
    if (!variablen_)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtGesetzt, Quelle, "process variables");
    return *variablen_;
}

void Plattform::setzeUmgebungsFabrik(UmgebungsFabrik fabrik) {
    umgebungsFabrik_ = std::move(fabrik);
}

std::unique_ptr<Umgebung> Plattform::erzeugeUmgebung() const {
    // Calling an empty std::function would throw std::bad_function_call, so it is tested first; a
    // missing factory and one that returns null end in the same error below.
    std::unique_ptr<Umgebung> umgebung = umgebungsFabrik_ ? umgebungsFabrik_() : nullptr;
    if (!umgebung)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtErzeugbar, Quelle, "Umgebung");
    return umgebung;
}

Umgebung& Plattform::umgebung() {
    // If creation throws, umgebung_ stays empty and the next call tries again. A factory set after
    // a success does not replace the object kept here.
    if (!umgebung_) umgebung_ = erzeugeUmgebung();
    return *umgebung_;
}

void Plattform::setzeFehlermelderFabrik(FehlermelderFabrik fabrik) {
    fehlermelderFabrik_ = std::move(fabrik);
}

std::unique_ptr<Fehlermelder> Plattform::erzeugeFehlermelder() const {
    std::unique_ptr<Fehlermelder> melder = fehlermelderFabrik_ ? fehlermelderFabrik_() : nullptr;
    if (!melder)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtErzeugbar, Quelle, "Fehlermelder");
    return melder;
}

void Plattform::setzeMeldungen(std::shared_ptr<Meldungen> meldungen) {
    meldungen_ = std::move(meldungen);
}

Meldungen& Plattform::meldungen() const {
    if (!meldungen_)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtGesetzt, Quelle, "message boxes");
    return *meldungen_;
}

void Plattform::setzeAenderungen(std::shared_ptr<Aenderungen> aenderungen) {
    aenderungen_ = std::move(aenderungen);
}

Aenderungen& Plattform::aenderungen() const {
    if (!aenderungen_)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtGesetzt, Quelle, "change log");
    return *aenderungen_;
}

void Plattform::setzeSprachtexte(std::shared_ptr<Sprachtexte> texte) {
    sprachtexte_ = std::move(texte);
}

Sprachtexte* Plattform::sprachtexte() const {
    return sprachtexte_.get();
}

void Plattform::setzeBildLader(BildLader lader) {
    bildLader_ = std::move(lader);
}

std::shared_ptr<Bild> Plattform::bildLaden(const std::string& pfad) const {
    std::shared_ptr<Bild> bild = bildLader_ ? bildLader_(pfad) : nullptr;
    if (!bild) throw LaufzeitFehler::klassisch(fehler::UngueltigesBild, Quelle, pfad);
    return bild;
}

// References and raw pointers handed out earlier are invalid after this unless another owner still
// shares the object, as a holder of variablenZeiger() does.
void Plattform::zuruecksetzen() {
    *this = Plattform();
}

std::string sprachtext(const std::string& schluessel, const std::string& englisch) {
    // A stored text that is empty still counts as found and is returned.
    if (Sprachtexte* texte = Plattform::instanz().sprachtexte())
        if (std::optional<std::string> t = texte->text(schluessel)) return *t;
    return englisch;
}

}  // namespace zyklora::plattform
