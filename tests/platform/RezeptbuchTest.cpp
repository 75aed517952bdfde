/*
 * Tests the recipe store, which keeps named sets of row values for each machine in the database
 * file that also holds the presets. The fixture fills a fresh panel folder with the presets of two
 * machines; the tests then save, load, list and delete through a Rezeptbuch on that file. They
 * look at what a call reports (ok flag, message, kind of error) and at what the file holds
 * afterwards. For wrong input and for a read-only file they compare its bytes before and after.
 * The last test changes stored rows from outside and expects the load to refuse them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/services/Rezeptbuch.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

namespace fs = std::filesystem;
using test::Presettabelle;
using test::Testpanel;

// Exact and in order: the same rows in another order are not equal, and the values are compared
// without tolerance, so a value that changed in storage by its last digit shows.
bool gleich(const std::vector<Sollwert>& a, const std::vector<Sollwert>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].zeile != b[i].zeile || a[i].wert != b[i].wert) return false;
    return true;
}

// A preset database as the panel has it, with the rows of two machines.
class RezeptbuchTest : public ::testing::Test {
  protected:
    // The rows of both machines go in with one anlegen, and the copy in presets is taken before a
    // test saves a recipe, so a later comparison shows whether recipes touched the presets.
    RezeptbuchTest() {
        std::vector<test::Presetzeile> zeilen = Presettabelle::maschine("X7");
        for (const test::Presetzeile& z : Presettabelle::maschine("AB")) zeilen.push_back(z);
        tabelle.anlegen(zeilen);
        presets = tabelle.inhalt();
    }
    // The order of these members matters: datei is built from panel and tabelle from datei, and
    // members are initialised in the order of their declaration.
    Testpanel panel;
    const std::string datei = panel.pfad("Zyklora/Zyklora.mdb");
    Presettabelle tabelle{datei};
    std::vector<std::string> presets;
    // Base units: milliseconds, a count up to 65535, a DD value with decimals, a negative one.
    const std::vector<Sollwert> sommer{{1, 1500}, {2, 65535}, {21, 0.125}, {28, -40}};
};

TEST_F(RezeptbuchTest, SpeichertListetLaedtErsetztUndLoeschtAufDerDatei) {
    Rezeptbuch buch(datei);
    Rezeptbuch::Ergebnis e = buch.speichern("X7", "Sommer", sommer, "meister", false);
    ASSERT_TRUE(e.ok) << e.meldung;
    ASSERT_TRUE(buch.speichern("X7", "Winter 2026", {{1, 900}}, "", false).ok);
    // The same name on another machine: it may not show in the X7 list, nor change when the X7
    // recipe is replaced.
    ASSERT_TRUE(buch.speichern("AB", "Sommer", {{3, 7}}, "schmidt", false).ok);

    std::string fehler;
    EXPECT_EQ(buch.namen("X7", fehler), (std::vector<std::string>{"Sommer", "Winter 2026"}));
    EXPECT_EQ(fehler, "");
    EXPECT_EQ(buch.namen("x7", fehler), std::vector<std::string>{}) << "machines as PRESET_DEFS: with case";

    // Another book on the same file: what was read is what the file holds.
    std::optional<Rezeptbuch::Rezept> r = Rezeptbuch(datei).laden("X7", "Sommer", fehler);
    ASSERT_TRUE(r) << fehler;
    EXPECT_TRUE(gleich(r->werte, sommer));
    EXPECT_EQ(r->gespeichertVon, "meister");
    // A time such as 2026-12-24T09:30:00Z: 10 characters of date, the T, 8 of time and the Z make
    // 20.
    ASSERT_EQ(r->gespeichertAm.size(), 20u) << r->gespeichertAm;
    EXPECT_EQ(r->gespeichertAm.back(), 'Z') << "UTC";

    // The same name again: refused unless it is to be replaced; then only the new rows stay.
    e = buch.speichern("X7", "Sommer", {{2, 10}}, "schmidt", false);
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.meldung.find("exists already"), std::string::npos) << e.meldung;
    EXPECT_TRUE(gleich(buch.laden("X7", "Sommer", fehler)->werte, sommer));
    ASSERT_TRUE(buch.speichern("X7", "Sommer", {{2, 10}}, "schmidt", true).ok);
    r = buch.laden("X7", "Sommer", fehler);
    EXPECT_TRUE(gleich(r->werte, {{2, 10}}));
    EXPECT_EQ(r->gespeichertVon, "schmidt");
    EXPECT_TRUE(gleich(buch.laden("AB", "Sommer", fehler)->werte, {{3, 7}}))
        << "a recipe of another machine is another recipe";

    e = buch.loeschen("X7", "Sommer");
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(buch.namen("X7", fehler), std::vector<std::string>{"Winter 2026"});
    Rezeptbuch::Fehlerart art{};
    EXPECT_FALSE(buch.laden("X7", "Sommer", fehler, &art));
    EXPECT_NE(fehler.find("does not exist"), std::string::npos) << fehler;
    EXPECT_EQ(art, Rezeptbuch::Fehlerart::Fehlt);
    e = buch.loeschen("X7", "Sommer");
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.meldung.find("does not exist"), std::string::npos) << e.meldung;
    EXPECT_EQ(e.art, Rezeptbuch::Fehlerart::Fehlt);
    EXPECT_TRUE(buch.laden("X7", "Winter 2026", fehler, &art));
    EXPECT_EQ(art, Rezeptbuch::Fehlerart::Keiner) << "a read that succeeds clears the kind";

    EXPECT_EQ(tabelle.inhalt(), presets) << "the presets stay as they were";
    EXPECT_EQ(tabelle.pruefen(), "ok");
}

TEST_F(RezeptbuchTest, EineDatenbankOhneRezepteHatKeineUndEineFehlendeDateiIstEinFehler) {
    // An empty list alone is ambiguous, so namen also fills fehler: it stays empty for a database
    // without recipes and names the path when the file is missing.
    std::string fehler;
    EXPECT_EQ(Rezeptbuch(datei).namen("X7", fehler), std::vector<std::string>{});
    EXPECT_EQ(fehler, "");
    const std::string fehlt = panel.pfad("Zyklora/Fehlt.mdb");
    EXPECT_EQ(Rezeptbuch(fehlt).namen("X7", fehler), std::vector<std::string>{});
    EXPECT_NE(fehler.find(fehlt), std::string::npos) << fehler;
    const Rezeptbuch::Ergebnis e = Rezeptbuch(fehlt).speichern("X7", "Sommer", sommer, "", false);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(fs::exists(fehlt)) << "the panel never makes a database of its own";
}

TEST_F(RezeptbuchTest, FalscheEingabenWerdenMitGrundAbgelehntUndAendernNichts) {
    using Art = Rezeptbuch::Fehlerart;
    Rezeptbuch buch(datei);
    // Saved first for two reasons: the file to compare with already holds a recipe, and the last
    // case needs a Sommer to run into.
    ASSERT_TRUE(buch.speichern("X7", "Sommer", sommer, "meister", false).ok);
    const std::string vorher = panel.lesen("Zyklora/Zyklora.mdb");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double unendlich = std::numeric_limits<double>::infinity();
    const struct {
        const char* fall;
        std::string maschine, name;
        std::vector<Sollwert> werte;
        const char* grund;
        Rezeptbuch::Fehlerart art;
    } faelle[] = {
        {"empty name", "X7", "", sommer, "has no name", Art::NameLeer},
        {"blank name", "X7", "   ", sommer, "has no name", Art::NameLeer},
        {"blank at the end", "X7", "Herbst ", sommer, "starts or ends with a blank", Art::NameRand},
        {"name too long", "X7", std::string(65, 'a'), sommer, "longer than 64 characters",
         Art::NameZuLang},
        {"line end in the name", "X7", "Herbst\nneu", sommer, "control character",
         Art::NameSteuerzeichen},
        {"no machine", "", "Herbst", sommer, "names no machine", Art::Ungueltig},
        {"no values", "X7", "Herbst", {}, "no values to save", Art::KeineWerte},
        {"row 0", "X7", "Herbst", {{1, 5}, {0, 5}}, "row 0 is outside 1", Art::Ungueltig},
        {"row 100", "X7", "Herbst", {{100, 5}}, "row 100 is outside 1", Art::Ungueltig},
        {"not a number", "X7", "Herbst", {{1, 5}, {2, nan}}, "row 2 is not a finite number",
         Art::Ungueltig},
        {"infinite", "X7", "Herbst", {{3, -unendlich}}, "row 3 is not a finite number",
         Art::Ungueltig},
        {"a row twice", "X7", "Herbst", {{4, 1}, {4, 2}}, "row 4 is there twice", Art::Ungueltig},
        {"replacing unasked", "X7", "Sommer", {{1, 1}}, "exists already", Art::Vorhanden},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fall);
        const Rezeptbuch::Ergebnis e = buch.speichern(f.maschine, f.name, f.werte, "", false);
        EXPECT_FALSE(e.ok);
        EXPECT_NE(e.meldung.find(f.grund), std::string::npos) << e.meldung;
        EXPECT_NE(e.meldung.find("nothing saved"), std::string::npos) << e.meldung;
        EXPECT_EQ(e.art, f.art) << "the kind the panel says in the operator's language";
        // Relies on the order of the enumeration: the name kinds have to stand together from
        // NameLeer to NameSteuerzeichen, or this range takes in a foreign kind. namensart judges
        // the name alone, so "Herbst" with a row 0 gives Keiner although the save is refused.
        const bool namensfall = f.art >= Art::NameLeer && f.art <= Art::NameSteuerzeichen;
        EXPECT_EQ(Rezeptbuch::namensart(f.name), namensfall ? f.art : Art::Keiner);
        EXPECT_EQ(panel.lesen("Zyklora/Zyklora.mdb"), vorher) << "the file is as it was";
    }
    // 64 characters are a name, also of two bytes each.
    std::string arabisch;
    // Two bytes of UTF-8 make one character here, so the name has 128 bytes but 64 characters. The
    // limit counts characters; the 65 letters in the case above are one too many.
    for (int i = 0; i < 64; ++i) arabisch += "\xd8\xb5";
    EXPECT_TRUE(buch.speichern("X7", arabisch, sommer, "", false).ok);
    // A batch with one bad recipe saves none of them.
    const Rezeptbuch::Ergebnis e = buch.speichernAlle(
        {{"AB", "Gut", {{1, 1}}, "2026-12-24T09:30:00Z", ""},
         {"AB", "Schlecht", {{1, nan}}, "2026-12-24T09:30:00Z", ""}},
        false);
    EXPECT_FALSE(e.ok);
    std::string fehler;
    // "Gut" is valid and stands before the bad one, so an empty list shows that it was not kept
    // either.
    EXPECT_EQ(buch.namen("AB", fehler), std::vector<std::string>{});
}

TEST_F(RezeptbuchTest, EineNurLesbareDateiGibtDenGrundUndBleibtWieSie) {
    Rezeptbuch buch(datei);
    // Has to be saved before the rights are taken away; the child then finds one recipe to list
    // and to try to delete.
    ASSERT_TRUE(buch.speichern("X7", "Sommer", sommer, "meister", false).ok);
    const std::string vorher = panel.lesen("Zyklora/Zyklora.mdb");
    // Readable for the user the child becomes, writable for root alone.
    const auto lesbar = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
    // Without the right to write in the folders the child can not make a file beside the database
    // either. Read and execute stay, or it could not reach the file at all.
    fs::permissions(panel.ordner(), lesbar);
    fs::permissions(panel.pfad("Zyklora"), lesbar);
    fs::permissions(datei, fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::others_read);
    // Expectations that fail in a child process would not be counted here, so the child returns
    // its findings as one text: the result of the save, that of the delete and the verdict on
    // their kinds, parted by "|".
    const std::string ergebnis = test::alsGewoehnlicherBenutzer([&] {
        Rezeptbuch b(datei);
        std::string fehler;
        const std::vector<std::string> namen = b.namen("X7", fehler);
        if (namen != std::vector<std::string>{"Sommer"}) return "not readable: " + fehler;
        const Rezeptbuch::Ergebnis speichern = b.speichern("X7", "Winter", {{1, 2}}, "", false);
        const Rezeptbuch::Ergebnis loeschen = b.loeschen("X7", "Sommer");
        const bool datenbank = speichern.art == Rezeptbuch::Fehlerart::Datenbank &&
                               loeschen.art == Rezeptbuch::Fehlerart::Datenbank;
        return (speichern.ok ? std::string("saved") : speichern.meldung) + "|" +
               (loeschen.ok ? std::string("deleted") : loeschen.meldung) +
               (datenbank ? "|the database's refusal" : "|another kind");
    });
    EXPECT_NE(ergebnis.find("|the database's refusal"), std::string::npos) << ergebnis;
    EXPECT_NE(ergebnis.find("read-only"), std::string::npos) << ergebnis;
    EXPECT_NE(ergebnis.find("nothing saved|"), std::string::npos) << ergebnis;
    EXPECT_NE(ergebnis.find("nothing deleted"), std::string::npos) << ergebnis;
    EXPECT_EQ(panel.lesen("Zyklora/Zyklora.mdb"), vorher);
}

// What another program stored in the table is read as it stands or not at all: a value that
// is no number never loads as 0, and no row is rounded or dropped.
TEST_F(RezeptbuchTest, EineFremdGeschriebeneZeileVerwirftDasGanzeRezept) {
    struct Fall {
        const char* was;
        const char* sql;
        const char* genannt;
    };
    // The updates hit rows 1, 21 and 2, which sommer has; on a row it lacks they would change
    // nothing and the load would succeed. 2.9 is a telling value: cut to a whole number it gives
    // 2, the very row that was saved, and the change would go unnoticed.
    for (const Fall& f : {Fall{"text as value", "UPDATE RECIPES SET value = 'abc' WHERE row_no = 1", "'abc'"},
                          Fall{"bytes as value", "UPDATE RECIPES SET value = x'31' WHERE row_no = 21", "row 21"},
                          Fall{"a row with decimals", "UPDATE RECIPES SET row_no = 2.9 WHERE row_no = 2", "'2.9'"},
                          Fall{"a row no page has",
                               "INSERT INTO RECIPES VALUES ('X7', 'Sommer', 999, 5, '2026-12-24T09:30:00Z', '')",
                               "'999'"}}) {
        SCOPED_TRACE(f.was);
        Rezeptbuch buch(datei);
        // Saving first makes the rows that the statement then changes behind the book's back. The
        // same buch reads afterwards, so it has to answer from the file and not from what it
        // saved.
        ASSERT_TRUE(buch.speichern("X7", "Sommer", sommer, "meister", true).ok);
        test::sqlEingreifen(datei, f.sql);
        std::string fehler;
        Rezeptbuch::Fehlerart art{};
        EXPECT_FALSE(buch.laden("X7", "Sommer", fehler, &art).has_value());
        EXPECT_EQ(art, Rezeptbuch::Fehlerart::Zeilenfehler);
        EXPECT_NE(fehler.find("Sommer"), std::string::npos) << fehler;
        EXPECT_NE(fehler.find(f.genannt), std::string::npos) << fehler;
        // One such row refuses the machine's list too: which recipe it is stands in the message.
        EXPECT_EQ(buch.namen("X7", fehler, &art), std::vector<std::string>{});
        EXPECT_EQ(art, Rezeptbuch::Fehlerart::Zeilenfehler);
        // The next case starts from an empty table, so its message can only be about its own row.
        test::sqlEingreifen(datei, "DELETE FROM RECIPES");
    }
}

}  // namespace
}  // namespace zyklora::plattform
