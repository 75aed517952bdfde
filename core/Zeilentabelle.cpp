/*
 * Builds the one table of the page's rows and answers lookups from it. The table is filled on the
 * first call of alle, and the row index, the searches by kind and the list of setpoint variables
 * are all derived from it. It is not changed afterwards, so the Zeile pointers handed out stay
 * valid as long as the table exists.
 */
#include "core/Zeilentabelle.h"

namespace zyklora {

namespace {

// The machine's variables, one per kind of row; the DD pairs have one each for setpoint and
// actual value.
const char* const DDVariable[] = {"_ddzaehler_1>", "_ddzaehler_2>", "_ddzaehler_3>",
                                  "_ddzaehler_4>", "_ddzaehler_5>", "_ddzaehler_6>"};
// Names are picked by position, so this list and the ones below need at least as many entries as
// the matching count in Zeilentabelle.
const char* const ZeitEdit[] = {
    "Ch-1.intern_v<.l1_01>", "Ch-1.intern_v<.l1_02>", "Ch-1.intern_v<.l1_03>",
    "Ch-1.intern_v<.l1_04>", "Ch-1.intern_v<.l1_05>", "Ch-1.intern_v<.l1_06>",
    "Ch-1.intern_v<.l1_07>", "Ch-1.intern_v<.l1_08>", "Ch-1.intern_v<.l1_09>",
    "Ch-1.intern_v<.l1_10>", "Ch-1.intern_v<.l1_11>", "Ch-1.intern_v<.l1_12>",
    "Ch-1.intern_v<.l1_13>", "Ch-1.intern_v<.l1_14>", "Ch-1.intern_v<.l1_15>",
    "Ch-1.intern_v<.l1_16>"};
const char* const ZaehlerEdit[] = {
    "Ch-1.intern_v<.w1_01>", "Ch-1.intern_v<.w1_02>", "Ch-1.intern_v<.w1_03>",
    "Ch-1.intern_v<.w1_04>", "Ch-1.intern_v<.w1_05>", "Ch-1.intern_v<.w1_06>",
    "Ch-1.intern_v<.w1_07>", "Ch-1.intern_v<.w1_08>"};
const char* const DDEdit[] = {"Ch-1.intern_v<.l1_21>", "Ch-1.intern_v<.l1_22>",
                              "Ch-1.intern_v<.l1_23>"};
// Named by the number of the machine variable they watch.
const char* const DDEmpfaenger[] = {"DDZahlEmpfang_2", "DDZahlEmpfang_4", "DDZahlEmpfang_6"};

std::vector<Zeile> erstellen() {
    std::vector<Zeile> t;
    // The braces fill Zeile in the order of its fields, so moving a field there changes what the
    // values here mean.
    for (int16_t i = 0; i < Zeilentabelle::AnzahlZeiten; ++i)
        t.push_back({static_cast<int16_t>(1 + i), Zeilenart::Zeit, "_zeiten>", i, i, true, 0,
                     ZeitEdit[i], ""});
    for (int16_t i = 0; i < Zeilentabelle::AnzahlZaehler; ++i)
        t.push_back({static_cast<int16_t>(21 + i), Zeilenart::Zaehler, "_zaehler>", i, i, false,
                     0, ZaehlerEdit[i], ""});
    // The DD pairs follow the counters in the right column after one empty slot.
    for (int16_t paar = 1; paar <= Zeilentabelle::AnzahlDDPaare; ++paar) {
        // Pair 1 gives rows 31 and 32 in slots 9 and 10, from DDVariable entries 0 and 1; pair 3
        // gives rows 35 and 36 in slots 13 and 14. The counters end at slot 7, which leaves 8
        // empty.
        const int16_t soll = static_cast<int16_t>(29 + 2 * paar);
        t.push_back({soll, Zeilenart::DDSollwert, DDVariable[2 * paar - 2], -1,
                     static_cast<int16_t>(soll - 22), false, paar, DDEdit[paar - 1], ""});
        t.push_back({static_cast<int16_t>(soll + 1), Zeilenart::DDIstwert,
                     DDVariable[2 * paar - 1], -1, static_cast<int16_t>(soll - 21), false, paar, "",
                     DDEmpfaenger[paar - 1]});
    }
    return t;
}

}  // namespace

int Zeile::einheitTextNr(int16_t zeitformat) const {
    switch (art) {
        case Zeilenart::Zeit:
            return zeitformat == 3 ? 3 : zeitformat == 2 ? 2 : 29;
        case Zeilenart::Zaehler:
            return 39;
        default:
            return 49;
    }
}

namespace Zeilentabelle {

const std::vector<Zeile>& alle() {
    static const std::vector<Zeile> tabelle = erstellen();
    return tabelle;
}

const Zeile* finde(int nummer) {
    // Indexes without a row, such as 0, 17 or 30, keep the null pointer.
    static const auto index = [] {
        std::vector<const Zeile*> v(MaxZeile + 1, nullptr);
        for (const Zeile& z : alle()) v[static_cast<std::size_t>(z.nummer)] = &z;
        return v;
    }();
    if (nummer < 0 || nummer > MaxZeile) return nullptr;
    return index[static_cast<std::size_t>(nummer)];
}

bool istSollwertzeile(int nummer) {
    const Zeile* z = finde(nummer);
    return z != nullptr && z->istSollwert();
}

bool ist(int nummer, Zeilenart art) {
    const Zeile* z = finde(nummer);
    return z != nullptr && z->art == art;
}

std::vector<const Zeile*> zeilen(Zeilenart art) {
    std::vector<const Zeile*> v;
    for (const Zeile& z : alle())
        if (z.art == art) v.push_back(&z);
    return v;
}

const std::vector<Sollwertvariable>& sollwertVariablen() {
    static const std::vector<Sollwertvariable> variablen = [] {
        std::vector<Sollwertvariable> v;
        for (const Zeile& z : alle()) {
            if (!z.istSollwert()) continue;
            // A higher element extends the entry its element 0 opened, so the rows of one variable
            // must follow each other with element 0 first. The 16 timer rows become one entry with
            // 16 elements from row 1; a DD setpoint has element -1 and gets its own entry with 0
            // elements.
            if (z.element > 0) {
                ++v.back().elemente;
                continue;
            }
            v.push_back({z.variable, z.nummer, static_cast<int16_t>(z.element == 0 ? 1 : 0)});
        }
        return v;
    }();
    return variablen;
}

const Zeile* ddIstwert(int paar) {
    // Both rows of a pair carry the same ddPaar, so the kind has to be tested as well.
    for (const Zeile& z : alle())
        if (z.art == Zeilenart::DDIstwert && z.ddPaar == paar) return &z;
    return nullptr;
}

}  // namespace Zeilentabelle

}  // namespace zyklora
