/*
 * Creates the page's controls from the design list and files each pointer under its member or row
 * subscript, so that other code reaches them through kind and objekt. Those two accessors turn a
 * missing control into a runtime error instead of a null dereference, and the functions here raise
 * it. Language texts are looked up with a fallback, so messages still appear without a language
 * control.
 */
#include "page/Seitenkinder.h"

#include "page/Seitenentwurf.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

using plattform::LaufzeitFehler;

void Seitenkinder::keinKind(int zeile) {
    throw LaufzeitFehler::klassisch(plattform::fehler::IndexAusserhalb, "Zyklora",
                                    "control index " + std::to_string(zeile));
}

void Seitenkinder::keinObjekt() {
    throw LaufzeitFehler::klassisch(plattform::fehler::ObjektNichtGesetzt, "Zyklora");
}

// The container creates the controls and this struct keeps plain pointers without deleting them.
// Members the design does not name keep their null default.
Seitenkinder::Seitenkinder(plattform::Seitencontainer& c) : container(c) {
    for (const Entwurfselement& e : Seitenentwurf()) {
        const plattform::Entwurf& d = e.entwurf;
        switch (e.art) {
            case Kind::Header:
                Header = c.erzeugeHeader(d);
                break;
            case Kind::Fusszeile:
                Fußzeile = c.erzeugeFußzeile(d);
                break;
            case Kind::Eingabemaske:
                Eingabemaske = c.erzeugeEingabemaske(d);
                break;
            case Kind::IniEingabe:
                IniEingabe = c.erzeugeIniEingabe(d);
                break;
            case Kind::Feld:
                Feld[d.index] = c.erzeugeFeld(d);
                break;
            case Kind::Label:
                Istwert[d.index] = c.erzeugeLabel(d);
                break;
            case Kind::VWSVarIn:
                Sollwert[d.index] = c.erzeugeVWSVarIn(d);
                break;
            case Kind::VWSLangSelect:
                VWLanguage = c.erzeugeVWSLangSelect(d);
                break;
            case Kind::VWSVarServer: {
                plattform::VWSVarServer* w = c.erzeugeVWSVarServer(d);
                // The design element carries a row, but receivers are stored by pair, so the row
                // table translates; e.zeile must therefore name a row of the table.
                DDZahlEmpfang[static_cast<std::size_t>(Zeilentabelle::finde(e.zeile)->ddPaar)] = w;
                break;
            }
            case Kind::VWSIndex: {
                plattform::VWSIndex* l = c.erzeugeVWSIndex(d);
                // All labels share one kind, so the name tells them apart. Any name not listed
                // ends up in DDEinheit, so a new label needs its own branch before the last one.
                if (d.name == "Überschrift1")
                    Überschrift1 = l;
                else if (d.name == "Überschrift2")
                    Überschrift2 = l;
                else if (d.name == "Beschriftung")
                    Beschriftung[d.index] = l;
                else if (d.name == "Einheit")
                    Einheit[d.index] = l;
                else if (d.name == "DDBeschriftung")
                    DDBeschriftung[d.index] = l;
                else
                    DDEinheit[d.index] = l;
                break;
            }
        }
    }
}

std::string Seitenkinder::text(const std::string& schluessel, const std::string& ersatz) const {
    std::string t;
    try {
        t = objekt(VWLanguage).text(schluessel);
    } catch (const LaufzeitFehler&) {
    }
    // An empty result, left by a caught error or an empty table entry, and an unresolved key
    // starting with '@' both give ersatz.
    return t.empty() || t[0] == '@' ? ersatz : t;
}

}  // namespace zyklora
