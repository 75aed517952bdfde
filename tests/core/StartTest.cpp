#include <gtest/gtest.h>

#include <QFont>
#include <filesystem>

#include "core/Dienste.h"
#include "core/Fehlerbericht.h"
#include "page/Seitenentwurf.h"
#include "core/Skalierung.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::Wert;

float schrift(const plattform::Steuerelement* s) {
    return s->eigenschaft("Font.Size").alsSingle();
}

struct Geometrie {
    float left, top, width, height;
};
Geometrie geometrie(const plattform::Steuerelement* s) {
    return {s->Left(), s->Top(), s->Width(), s->Height()};
}
void erwarteGeometrie(const plattform::Steuerelement* s, Geometrie g) {
    EXPECT_FLOAT_EQ(s->Left(), g.left) << s->name() << s->index();
    EXPECT_FLOAT_EQ(s->Top(), g.top) << s->name() << s->index();
    EXPECT_FLOAT_EQ(s->Width(), g.width) << s->name() << s->index();
    EXPECT_FLOAT_EQ(s->Height(), g.height) << s->name() << s->index();
}

class Start : public Seitentest {};

TEST_F(Start, DerBildschirmHatFuenfzehnTwipsProPixel) {
    starten();
    ASSERT_FLOAT_EQ(container->twipsProPixelX(), 15.0f) << "the layout figures below assume 96 DPI";
    EXPECT_EQ(container->anzahlKinder(), 102u);
}

struct Aufloesungsfall {
    int parameter;
    int aufloesung;
    float faktorX, faktorY;
    float seiteBreite, seiteHoehe;
    float beschriftung, ueberschrift, sollwert;
    const char* klasseBeschriftung;
    const char* klasseUeberschrift;
};

TEST_F(Start, SkaliertFaktorenSeiteUndSchriftenJeAufloesung) {
    const Aufloesungsfall faelle[] = {
        {1280, 1280, 1, 1, 19200, 15360, 18, 26, 16, "LSU18", "LSU26"},
        {1600, 1280, 1, 1, 19200, 15360, 18, 26, 16, "LSU18", "LSU26"},
        {1024, 1024, 0.8f, 0.75f, 15360, 11520, 13, 19, 11, "LSU13", "LSU19"},
        {800, 800, 0.625f, 0.5859375f, 12000, 9000, 10, 15, 9, "LSU10", "LSU15"},
        {640, 1280, 1, 1, 19200, 15360, 18, 26, 16, "LSU18", "LSU26"},
        {0, 1280, 1, 1, 19200, 15360, 18, 26, 16, "LSU18", "LSU26"},
    };
    for (const Aufloesungsfall& f : faelle) {
        SCOPED_TRACE(f.parameter);
        beenden();
        panel.panelIni(f.parameter);
        starten();
        EXPECT_EQ(MGlobal::Aufloesung, f.aufloesung);
        EXPECT_EQ(MGlobal::AufloesungStr, std::to_string(f.aufloesung));
        EXPECT_FLOAT_EQ(MGlobal::FaktorX, f.faktorX);
        EXPECT_FLOAT_EQ(MGlobal::FaktorY, f.faktorY);
        EXPECT_FLOAT_EQ(container->Width(), f.seiteBreite);
        EXPECT_FLOAT_EQ(container->Height(), f.seiteHoehe);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().Beschriftung[1]), f.beschriftung);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().Einheit[21]), f.beschriftung);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().DDBeschriftung[32]), f.beschriftung);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().Überschrift1), f.ueberschrift);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().Sollwert[1]), f.sollwert);
        EXPECT_FLOAT_EQ(schrift(seite->kinder().Istwert[32]), f.sollwert);
        EXPECT_EQ(seite->kinder().Beschriftung[1]->eigenschaft("FontClass").alsString(),
                  f.klasseBeschriftung);
        EXPECT_EQ(seite->kinder().Überschrift2->eigenschaft("FontClass").alsString(), f.klasseUeberschrift);
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, Bei1024PunktenLiegenDieKinderAufGanzenPixeln) {
    panel.panelIni(1024);
    starten();
    erwarteGeometrie(seite->kinder().Beschriftung[1], {120, 1875, 5415, 405});
    // The footer is placed by the page itself, not snapped.
    erwarteGeometrie(seite->kinder().Fußzeile, {0, 10305, 15360, 1215});
    erwarteGeometrie(seite->kinder().Header, {0, 0, 15360, 1170});
    // Row 32: slot 10, y = 9420; Istwert at Top y + 90 = 9510 -> 15 * Int(9510 * 0.75 / 15).
    EXPECT_FLOAT_EQ(seite->kinder().Istwert[32]->Top(), 7125);
    EXPECT_FLOAT_EQ(seite->kinder().Feld[2]->Left(), seite->kinder().Feld[1]->Left() + seite->kinder().Feld[1]->Width() - 30);
}

TEST_F(Start, Bei1280BewegtSichNurDerWaagrechteTeiler) {
    starten();
    for (const Entwurfselement& e : Seitenentwurf()) {
        if (e.art == Kind::VWSVarServer || e.art == Kind::VWSLangSelect) continue;
        const plattform::Entwurf& d = e.entwurf;
        const plattform::Steuerelement* s = nullptr;
        if (d.name == "Beschriftung")
            s = seite->kinder().Beschriftung[d.index];
        else if (d.name == "Sollwert")
            s = seite->kinder().Sollwert[d.index];
        else if (d.name == "Einheit")
            s = seite->kinder().Einheit[d.index];
        else if (d.name == "Istwert")
            s = seite->kinder().Istwert[d.index];
        else if (d.name == "DDBeschriftung")
            s = seite->kinder().DDBeschriftung[d.index];
        else if (d.name == "DDEinheit")
            s = seite->kinder().DDEinheit[d.index];
        else if (d.name == "Feld")
            s = seite->kinder().Feld[d.index];
        else if (d.name == "Header")
            s = seite->kinder().Header;
        else if (d.name == "Fußzeile")
            s = seite->kinder().Fußzeile;
        else if (d.name == "Überschrift1")
            s = seite->kinder().Überschrift1;
        else if (d.name == "Überschrift2")
            s = seite->kinder().Überschrift2;
        else if (d.name == "Eingabemaske")
            s = seite->kinder().Eingabemaske;
        else if (d.name == "IniEingabe")
            s = seite->kinder().IniEingabe;
        ASSERT_NE(s, nullptr) << d.name;
        // The horizontal divider starts two pixels inside the vertical one: 9570 + 150 - 30.
        float left = d.name == "Feld" && d.index == 2 ? 9690 : d.left;
        erwarteGeometrie(s, {left, d.top, d.width, d.height});
    }
}

TEST_F(Start, LangzeitformateVerengenDasFeldUndVerschiebenDieEinheit) {
    panel.panelIni(1024);
    panel.schreiben(
        "Parameter/Program.ini",
        "[Machine1]\nZykloraFormat3=2\nZykloraFormat5=3\nZykloraFormat7=7\nZykloraFormat8=0\n"
        "[Machine2]\nZykloraFormat1=3\n");
    starten();
    const std::array<int16_t, 17> erwartet = {0, 1, 1, 2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(seite->sitzung().ZeilenFormat, erwartet);
    const Geometrie feld1 = geometrie(seite->kinder().Sollwert[2]), einheit1 = geometrie(seite->kinder().Einheit[2]);
    for (int zeile : {3, 5}) {
        EXPECT_FLOAT_EQ(seite->kinder().Sollwert[zeile]->Width(), 945 * 0.8f) << zeile;
        EXPECT_FLOAT_EQ(seite->kinder().Einheit[zeile]->Left(), einheit1.left - 825 * 0.8f) << zeile;
        EXPECT_FLOAT_EQ(seite->kinder().Einheit[zeile]->Width(), einheit1.width + 825 * 0.8f) << zeile;
        EXPECT_DOUBLE_EQ(seite->kinder().Sollwert[zeile]->anzeigeFaktor(), 1.0)
            << "the page converts long times itself";
    }
    for (int zeile : {7, 8}) {
        EXPECT_FLOAT_EQ(seite->kinder().Sollwert[zeile]->Width(), feld1.width) << zeile;
        EXPECT_FLOAT_EQ(seite->kinder().Einheit[zeile]->Left(), einheit1.left) << zeile;
        EXPECT_DOUBLE_EQ(seite->kinder().Sollwert[zeile]->anzeigeFaktor(), 1000.0) << zeile;
    }
}

TEST_F(Start, DasDritteDDPaarFolgtNurDemSchalterVonMaschineEins) {
    const std::pair<const char*, bool> faelle[] = {
        {"[Machine1]\nZykloraWith3DD=tRuE\n", true},
        {"[Machine1]\nZykloraWith3DD=FALSE\n", false},
        {"[Machine1]\nZykloraWith3DD=1\n", false},
        {"[Machine2]\nZykloraWith3DD=True\n", false},
        {nullptr, false},
    };
    for (const auto& [inhalt, sichtbar] : faelle) {
        SCOPED_TRACE(inhalt ? inhalt : "no Program.ini");
        beenden();
        panel.panelIni(1280,
                       "CurrentMachine=2");  // the switch of machine 1 holds for every machine
        std::filesystem::remove(panel.pfad("Parameter/Program.ini"));
        if (inhalt) panel.schreiben("Parameter/Program.ini", inhalt);
        starten();
        EXPECT_EQ(seite->sitzung().Mit3DD, sichtbar);
        for (const plattform::Steuerelement* s :
             std::initializer_list<const plattform::Steuerelement*>{
                 seite->kinder().Beschriftung[35], seite->kinder().DDBeschriftung[36], seite->kinder().Sollwert[35],
                 seite->kinder().Istwert[36], seite->kinder().Einheit[35], seite->kinder().DDEinheit[36]})
            EXPECT_EQ(s->Visible(), sichtbar) << s->name();
        for (int zeile : {31, 33}) EXPECT_TRUE(seite->kinder().Sollwert[zeile]->Visible());
        EXPECT_TRUE(seite->kinder().Istwert[34]->Visible());
        EXPECT_TRUE(plattform->protokoll().meldungen().empty())
            << "a missing entry is not reported";
    }
}

TEST_F(Start, OhneProgrammIniHabenAlleZeilenFormatEins) {
    starten();
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(seite->sitzung().ZeilenFormat[i], 1) << i;
    EXPECT_FALSE(seite->sitzung().Mit3DD);
    EXPECT_TRUE(berichte().empty());
    EXPECT_TRUE(plattform->protokoll().meldungen().empty());
}

TEST_F(Start, DieBezeichnungBildetWaechterUndUeberschriften) {
    panel.panelIni(1280, "CurrentMachine=2\nStartLevel=3\nInputPermitted=false");
    starten();
    EXPECT_EQ(seite->sitzung().Maschine, 2);
    EXPECT_EQ(seite->sitzung().MaschinenBez, "AB");
    EXPECT_EQ(seite->sitzung().OCXName, "Zyklora");
    EXPECT_EQ(seite->sitzung().PasswortStufe, 3);
    EXPECT_EQ(seite->sitzung().EingabeErlaubt, 0);
    EXPECT_EQ(seite->kinder().DDZahlEmpfang[1]->variable(), "Ch1.AB_T_zeiten<.mAB_ddzaehler_2>");
    EXPECT_EQ(seite->kinder().DDZahlEmpfang[2]->variable(), "Ch1.AB_T_zeiten<.mAB_ddzaehler_4>");
    EXPECT_EQ(seite->kinder().DDZahlEmpfang[3]->variable(), "Ch1.AB_T_zeiten<.mAB_ddzaehler_6>");
    EXPECT_EQ(seite->kinder().Überschrift1->textSchluessel(), "@Zyklora.AB.0");
    EXPECT_EQ(seite->kinder().Überschrift2->textSchluessel(), "@Zyklora.AB.1");
    EXPECT_EQ(plattform->laufzeit().lesen("Ch-1.intern<.ocxname>"), Wert("Zyklora"));
    EXPECT_FALSE(seite->kinder().Eingabemaske->Visible());
    EXPECT_FALSE(seite->kinder().Eingabemaske->MaskeAktiv());
    EXPECT_FALSE(seite->kinder().IniEingabe->Visible());
    EXPECT_FALSE(seite->kinder().IniEingabe->IniAktiv());
    EXPECT_EQ(seite->fusszeile().TastenFarbe[11], 0xC0C0C0);
}

TEST_F(Start, EineLeereBezeichnungWirdNichtAbgewiesen) {
    panel.schreiben("Parameter/Panel.ini", "[Panel]\nMachines=1\n[Machines]\nDesignation1=\n");
    starten();
    EXPECT_EQ(seite->sitzung().MaschinenBez, "");
    EXPECT_EQ(seite->kinder().DDZahlEmpfang[1]->variable(), "Ch1._T_zeiten<.m_ddzaehler_2>");
    EXPECT_EQ(seite->kinder().Überschrift1->textSchluessel(), "@Zyklora..0");
}

TEST_F(Start, EinFehlgeschlagenerLesezugriffWirdGemeldetUndDerStartGehtWeiter) {
    panel.panelIni(1024);
    plattform = std::make_unique<TestPlattform>(panel);
    plattform->variablen().unbekannt = {"Ch-1.intern<.aktuelle_maschine>",
                                        "Ch-1.intern<.passwort>"};
    starten();
    EXPECT_EQ(seite->sitzung().Maschine, 0) << "the field keeps its start value";
    EXPECT_EQ(seite->sitzung().PasswortStufe, 0);
    // Machine 0 has no designation: its read fails too, and the designation stays empty.
    EXPECT_EQ(seite->sitzung().MaschinenBez, "");
    EXPECT_EQ(berichte(),
              (std::vector<std::string>{"UserControl_Initialize:5", "UserControl_Initialize:5",
                                        "UserControl_Initialize:5"}));
    EXPECT_FLOAT_EQ(seite->kinder().Beschriftung[1]->Left(), 120) << "scaling ran all the same";
    EXPECT_FLOAT_EQ(container->Width(), 15360);
}

TEST_F(Start, EinWertDerNichtPasstBehaeltDenAltenWert) {
    plattform = std::make_unique<TestPlattform>(panel);
    int16_t status = 0;
    plattform->laufzeit().schreiben("Ch-1.intern<.aktuelle_maschine>", Wert("second"), status);
    starten();
    EXPECT_EQ(seite->sitzung().Maschine, 0);
    ASSERT_FALSE(berichte().empty());
    EXPECT_EQ(berichte()[0], "UserControl_Initialize:13");
}

TEST_F(Start, EinSteuerelementOhneSchriftWirdGemeldetUndTrotzdemPlatziert) {
    panel.panelIni(1024);
    auto stoerbar = std::make_unique<StoerbarerContainer>();
    stoerbar->ohneSchrift = {"Beschriftung_1"};
    starten(std::move(stoerbar));
    erwarteGeometrie(seite->kinder().Beschriftung[1], {120, 1875, 5415, 405});
    EXPECT_FLOAT_EQ(schrift(seite->kinder().Sollwert[1]), 11) << "the next control is scaled normally";
    // Reading the size, and reading it again to scale it, both fail.
    EXPECT_EQ(berichte(), (std::vector<std::string>{"PosObjekt:438", "PosObjekt:438"}));
}

TEST_F(Start, RechtsNachLinksSpiegeltDieAusrichtungDerSprachlabels) {
    panel.panelIni(1280, "Language=ar");
    starten();
    EXPECT_TRUE(MGlobal::Arabisch);
    EXPECT_EQ(seite->kinder().Beschriftung[1]->eigenschaft("Alignment").alsInteger(), 3);
    EXPECT_EQ(seite->kinder().Überschrift1->eigenschaft("Alignment").alsInteger(), 5);
    EXPECT_EQ(seite->kinder().DDEinheit[36]->eigenschaft("Alignment").alsInteger(), 3);
}

TEST_F(Start, PosObjektSpiegeltNichtWennEsVerbotenIstUndAendertDieSchriftNurMitMinusEins) {
    panel.panelIni(1024, "Language=ar");
    starten();
    plattform::VWSIndex* label = seite->kinder().Beschriftung[2];
    label->setzeEigenschaft("Alignment", Wert(int16_t{1}));
    label->setzeEigenschaft("Font.Size", Wert(18.0f));
    const float hoehe = label->Height();
    PosObjekt(*label, 0, 0, 0, 0, 1, 8, 1280, 15, 15, 0);
    EXPECT_FLOAT_EQ(schrift(label), 18) << "1 is not True";
    EXPECT_EQ(label->eigenschaft("Alignment").alsInteger(), 1);
    EXPECT_FLOAT_EQ(label->Height(), 15 * std::floor(hoehe * 0.75f / 15))
        << "geometry is scaled again";
    PosObjekt(*label, 0, 0, 0, 0, -1, 8, 1280, 15, 15, 1);
    EXPECT_FLOAT_EQ(schrift(label), 13);
    EXPECT_EQ(label->eigenschaft("Alignment").alsInteger(), 1) << "mirroring forbidden";
    label->setzeEigenschaft("Font.Size", Wert(9.0f));
    PosObjekt(*label, 0, 0, 0, 0, -1, 8, 1280, 15, 15, 0);
    EXPECT_FLOAT_EQ(schrift(label), 8) << "never below the smallest size";
    EXPECT_EQ(label->eigenschaft("Alignment").alsInteger(), 4);
}

TEST_F(Start, DieSeiteBehaeltIhreGroesseWennDerHostSieAendert) {
    panel.panelIni(1024);
    starten();
    container->show();
    container->resize(400, 300);
    EXPECT_FLOAT_EQ(container->Width(), 15360);
    EXPECT_FLOAT_EQ(container->Height(), 11520);
    EXPECT_EQ(container->size(), QSize(1024, 768));
}

}  // namespace
}  // namespace zyklora::test
