/*
 * Describes the page's layout as a list of child controls with position, size, font and text,
 * which the Seitenkinder constructor walks to create them. Fixed parts such as header, panels and
 * footer come first, then the controls of each table row, then the receivers of the DD values and
 * the language control. Row positions are computed from the row table, so a change there moves or
 * adds controls here. The list is built once and shared by later callers.
 */
#include "page/Seitenentwurf.h"

#include <string>

#include "core/Zeilentabelle.h"

namespace zyklora {

namespace {

// Measures are in twips, 15 to a pixel, so rows lie 46 pixels apart. A row with platz 3 starts at
// 2520 + 3 * 690 = 4590.
constexpr float Zeilenraster = 690;
constexpr float ErsteZeile = 2520;
constexpr float SchriftFeld = 15.75f;
constexpr float SchriftText = 18;
constexpr float SchriftUeberschrift = 26.25f;

// An index of -1 marks a control that stands alone; row controls carry their row number, which
// Seitenkinder uses directly as array subscript. The name matters too, since it decides where a
// VWSIndex is stored.
plattform::Entwurf element(const char* name, int index, float left, float top, float width,
                           float height, float schrift = 0, const char* text = "") {
    plattform::Entwurf e;
    e.name = name;
    e.index = static_cast<int16_t>(index);
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    e.schriftgroesse = schrift;
    e.text = text;
    return e;
}

std::vector<Entwurfselement> erstellen() {
    std::vector<Entwurfselement> liste;
    auto dazu = [&liste](Kind art, plattform::Entwurf e) { liste.push_back({art, std::move(e)}); };

    dazu(Kind::Header, element("Header", -1, 0, 0, 19200, 1560));
    plattform::Entwurf ueber1 =
        element("Überschrift1", -1, 0, 1560, 9600, 680, SchriftUeberschrift, "Über 1");
    ueber1.ausrichtung = 2;
    dazu(Kind::VWSIndex, ueber1);
    plattform::Entwurf ueber2 =
        element("Überschrift2", -1, 9600, 1560, 9600, 680, SchriftUeberschrift, "Über 2");
    ueber2.ausrichtung = 2;
    dazu(Kind::VWSIndex, ueber2);
    // The input panels are sized for keys a finger can hit at 800 pixels (four of them a row,
    // 48 px high): the keypad a third of a column wide down to the footer, the limits panel a
    // whole column.
    dazu(Kind::Eingabemaske, element("Eingabemaske", -1, 0, 2235, 5400, 11400));
    plattform::Entwurf ini = element("IniEingabe", -1, 0, 2235, 9600, 8400);
    ini.passwort = ini.grenzen = true;
    dazu(Kind::IniEingabe, ini);
    plattform::Entwurf feld1 = element("Feld", 1, 9570, 2400, 150, 11295);
    feld1.links = feld1.rechts = feld1.oben = feld1.unten = true;
    dazu(Kind::Feld, feld1);
    // Begins at 9720, exactly where feld1 ends (9570 + 150), and leaves links unset on that shared
    // edge.
    plattform::Entwurf feld2 = element("Feld", 2, 9720, 8205, 9375, 135);
    feld2.rechts = feld2.oben = feld2.unten = true;
    dazu(Kind::Feld, feld2);
    // Ends at 13740 + 1620 = 15360 twips, the full 1024 pixels of the page height.
    dazu(Kind::Fusszeile, element("Fußzeile", -1, 0, 13740, 19200, 1620));

    for (const Zeile& z : Zeilentabelle::alle()) {
        const int zeile = z.nummer;
        const float y = ErsteZeile + Zeilenraster * static_cast<float>(z.platz);
        const bool links = z.links;
        if (z.art == Zeilenart::DDIstwert) {
            dazu(Kind::VWSIndex, element("DDBeschriftung", zeile, 9765, y - 15, 6780, 540,
                                         SchriftText, "Beschriftung"));
            dazu(Kind::Label,
                 element("Istwert", zeile, 16530, y + 90, 1530, 540, SchriftFeld, "0000000"));
            dazu(Kind::VWSIndex,
                 element("DDEinheit", zeile, 18285, y - 15, 810, 540, SchriftText, "Ein"));
            // DD rows only display a value, so they get no setpoint field and their Sollwert entry
            // stays null.
            continue;
        }
        dazu(Kind::VWSIndex, element("Beschriftung", zeile, links ? 165 : 9765, y - 15, 6780, 540,
                                     SchriftText, "Beschriftung"));
        // Both columns leave 60 twips between setpoint and unit: 6945 + 1710 = 8655 before 8715 on
        // the left, 16605 + 1620 = 18225 before 18285 on the right.
        plattform::Entwurf soll =
            links ? element("Sollwert", zeile, 6945, y, 1710, zeile == 1 ? 540 : 525, SchriftFeld)
                  : element("Sollwert", zeile, 16605, y, 1620, 540, SchriftFeld);
        soll.variable = z.editVariable;
        // The time fields hold milliseconds and show seconds.
        soll.anzeigeFaktor = z.art == Zeilenart::Zeit ? 1000.0 : 1.0;
        dazu(Kind::VWSVarIn, soll);
        dazu(Kind::VWSIndex,
             element("Einheit", zeile, links ? 8715 : 18285, y - 15, 810, 540, SchriftText, "Ein"));
    }

    // A receiver is named after its variable receiver entry and has no index, so the row number
    // travels in the separate zeile member; the constructor of Seitenkinder needs it to find the
    // DD pair.
    for (const Zeile* z : Zeilentabelle::zeilen(Zeilenart::DDIstwert))
        liste.push_back({Kind::VWSVarServer, element(z->empfaenger, -1, 0, 0, 0, 0), z->nummer});
    dazu(Kind::VWSLangSelect, element("VWLanguage", -1, 0, 0, 0, 0));
    return liste;
}

}  // namespace

// The function-local static is initialised on the first call, and the returned reference stays
// valid until the program ends.
const std::vector<Entwurfselement>& Seitenentwurf() {
    static const std::vector<Entwurfselement> entwurf = erstellen();
    return entwurf;
}

}  // namespace zyklora
