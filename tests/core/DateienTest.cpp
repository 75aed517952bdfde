/*
 * Checks how file names given in the panel's notation, with backslashes and in any case, are found
 * on disk and how pictures are loaded from them. Failures go two ways: a file that cannot be used
 * adds a message to the log, while a missing environment becomes an error report. No page is
 * started; the fixture creates just the platform on the temporary panel folder.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/Dateien.h"
#include "core/Dienste.h"
#include "platform/Plattform.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

class Dateien : public Seitentest {
  protected:
    Dateien() { plattform = std::make_unique<TestPlattform>(panel); }
    std::vector<std::string> meldungen() { return plattform->protokoll().meldungen(); }
};

TEST_F(Dateien, HoleDateiNamenGibtDenVollenNamenEinerVorhandenenDatei) {
    panel.schreiben("Zyklora/Zyklora.mdb", "x");
    EXPECT_EQ(HoleDateiNamen("zyklora\\ZYKLORA.MDB"), panel.pfad("Zyklora/Zyklora.mdb"));
    EXPECT_TRUE(meldungen().empty());
}

TEST_F(Dateien, HoleDateiNamenMeldetEineFehlendeDateiMitIhremAufgeloestenNamen) {
    panel.schreiben("Zyklora/.hidden.mdb", "x");
    std::filesystem::create_directories(panel.pfad("Zyklora/Folder.mdb"));
    // The dot file and the folder do exist, yet count as missing like the first name. The last
    // name leads out of the panel folder and resolves to nothing, so its message quotes an empty
    // name.
    const std::pair<const char*, std::string> faelle[] = {
        {"Zyklora\\Missing.mdb", panel.pfad("Zyklora/Missing.mdb")},
        {"Zyklora\\.hidden.mdb", panel.pfad("Zyklora/.hidden.mdb")},
        {"Zyklora\\Folder.mdb", panel.pfad("Zyklora/Folder.mdb")},
        {"..\\Zyklora.mdb", ""},
    };
    for (const auto& [name, aufgeloest] : faelle) {
        EXPECT_EQ(HoleDateiNamen(name), "") << name;
        EXPECT_EQ(meldungen().back(), "File '" + aufgeloest + "' can not be loaded !");
    }
    EXPECT_TRUE(berichte().empty());
}

TEST_F(Dateien, HoleBildLaedtBilderUndMeldetAnderes) {
    // Width and height differ, so the 4 checked below can only be the width.
    QImage bild(4, 3, QImage::Format_RGB32);
    bild.fill(Qt::red);
    std::filesystem::create_directories(panel.pfad("Standard"));
    ASSERT_TRUE(bild.save(QString::fromStdString(panel.pfad("Standard/service_1280.bmp")), "BMP"));
    panel.schreiben("Standard/kaputt.bmp", "no picture");

    auto geladen = HoleBild("standard\\SERVICE_1280.bmp");
    ASSERT_NE(geladen, nullptr);
    EXPECT_EQ(geladen->breitePixel(), 4);
    EXPECT_TRUE(meldungen().empty());

    EXPECT_EQ(HoleBild("Standard\\kaputt.bmp"), nullptr);
    ASSERT_EQ(meldungen().size(), 1u);
    EXPECT_EQ(meldungen()[0],
              "Picture '" + panel.pfad("Standard/kaputt.bmp") + "' can not be loaded !");

    // Here HoleBild differs from HoleDateiNamen, which does write a message for a name that
    // resolves to nothing.
    EXPECT_EQ(HoleBild("..\\..\\etc\\passwd"), nullptr);
    EXPECT_EQ(meldungen().size(), 1u) << "a name that resolves to nothing gives no message";
    EXPECT_TRUE(berichte().empty()) << "HoleBild reports nothing through the error display";
}

TEST_F(Dateien, DieUmgebungEntstehtNurEinmal) {
    (void)HoleDateiNamen("a");
    (void)HoleBild("b");
    (void)HoleDateiNamen("c");
    // Both functions share one environment, created on first use and kept in the module until
    // modulZuruecksetzen() frees it.
    EXPECT_EQ(plattform->umgebungen(), 1);
}

TEST_F(Dateien, OhneUmgebungMeldetHoleDateiNamenDenFehler) {
    // Takes effect because no call has created the environment yet; one already created would be
    // used further.
    plattform::Plattform::instanz().setzeUmgebungsFabrik(nullptr);
    EXPECT_EQ(HoleDateiNamen("Parameter\\Program.ini"), "");
    EXPECT_EQ(berichte(), (std::vector<std::string>{"HoleDateiNamen:429"}));
}

TEST_F(Dateien, HoleOCXNamenIstDerDateinameDesModuls) {
    EXPECT_EQ(HoleOCXNamen(), "Zyklora");
}

}  // namespace
}  // namespace zyklora::test
