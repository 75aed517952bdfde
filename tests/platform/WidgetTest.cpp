/*
 * Tests the Qt widgets of a page through the interfaces that the page's code uses. A fixture
 * writes a small panel folder, starts a test platform on it and lets a container create each
 * control from a design record. Tests then set properties through the interface and look at the
 * real Qt widget behind it: text, colour, geometry, icon or the number of paints. Values run both
 * ways between the fields and the platform's variables, and messages from the line arrive only
 * when the runtime is told to deliver them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/Eingabemodell.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"
#include "platform/qt/Fehleranzeige.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtSeitenContainer.h"
#include "platform/qt/QtVWSIndex.h"
#include "platform/qt/QtVWSVarIn.h"
#include "platform/qt/QtVWSVarServer.h"
#include "tests/fixtures/Fehlernummer.h"
#include "tests/fixtures/Malzaehler.h"
#include "tests/fixtures/TestPlattform.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;
using test::TestPlattform;

using test::fehlerNummer;

// Design record for a control, with position and size in twips. The tests rely on these numbers
// when they check geometry.
Entwurf entwurf(const char* name, int index, float schrift = 18) {
    Entwurf e;
    e.name = name;
    e.index = static_cast<int16_t>(index);
    e.left = 165;
    e.top = 2505;
    e.width = 6780;
    e.height = 540;
    e.schriftgroesse = schrift;
    e.text = "Beschriftung";
    return e;
}

class Widgets : public ::testing::Test {
  protected:
    // Returns a value only so that it can run as a member initializer, between the creation of the
    // folder and the start of the platform.
    static bool vorbereiten(const Testpanel& p) {
        p.panelIni();
        p.schreiben("Texte/de.txt", "@Zyklora.X7.0=Zeiten\n1110=OK text\n");
        return true;
    }
    // The setpoint field of left row `zeile` (1 … 9): milliseconds shown as seconds.
    VWSVarIn* zeitfeld(int zeile) {
        Entwurf e = entwurf("Sollwert", zeile, 15.75f);
        // The zero is part of the text, so only rows of one digit give a proper name: row 3
        // becomes .l1_03.
        e.variable = "Ch-1.intern_v<.l1_0" + std::to_string(zeile) + ">";
        e.anzeigeFaktor = 1000;
        return container.erzeugeVWSVarIn(e);
    }

    Testpanel panel;
    // The order of these members matters: the files must be written before the platform is built
    // on the folder. On destruction the container goes first, while the platform still exists.
    bool vorbereitet = vorbereiten(panel);
    std::unique_ptr<TestPlattform> plattform = std::make_unique<TestPlattform>(panel);
    QtSeitenContainer container;
};

TEST_F(Widgets, GeometrieBleibtInTwipsUndWirdZuPixeln) {
    VWSIndex* label = container.erzeugeVWSIndex(entwurf("Beschriftung", 1));
    label->setTop(1676.25f);
    EXPECT_FLOAT_EQ(label->Top(), 1676.25f) << "the twips last set, never a rounded pixel";
    // A cross-cast from the control's interface to the Qt side of the same object; it gives null
    // if the control is no widget.
    auto* w = dynamic_cast<QWidget*>(label);
    ASSERT_NE(w, nullptr);
    const float tpp = container.twipsProPixelX();
    // Each value is rounded by itself from twips. At 96 dots per inch a pixel is 15 twips, so left
    // 165 gives 11 and top 1676.25 gives 111.75, rounded to 112.
    EXPECT_EQ(w->geometry(), QRect(qRound(165 / tpp), qRound(1676.25f / tpp), qRound(6780 / tpp),
                                   qRound(540 / tpp)));
    EXPECT_EQ(w->objectName(), "Beschriftung_1");
    EXPECT_EQ(fehlerNummer([&] { label->setWidth(-1); }), 380);
}

TEST_F(Widgets, SpracheLabelZeigtDenTextSeinesSchluesselsOderNichts) {
    VWSIndex* label = container.erzeugeVWSIndex(entwurf("Beschriftung", 1));
    EXPECT_EQ(label->angezeigterText(), "Beschriftung")
        << "the designer's placeholder until a key is set";
    label->setTextSchluessel("@Zyklora.X7.0");
    EXPECT_EQ(label->angezeigterText(), "Zeiten");
    // No text exists for this key, so the label goes blank instead of keeping the old text, but it
    // still reports the key it was given.
    label->setTextSchluessel("@Zyklora.X7.99");
    EXPECT_EQ(label->angezeigterText(), "");
    EXPECT_EQ(label->textSchluessel(), "@Zyklora.X7.99");
}

TEST_F(Widgets, SchriftklasseUndAusrichtungSindSpaetGebundeneMitglieder) {
    VWSIndex* label = container.erzeugeVWSIndex(entwurf("Beschriftung", 1));
    auto* w = dynamic_cast<QtVWSIndex*>(label);
    EXPECT_FLOAT_EQ(label->eigenschaft("Font.Size").alsSingle(), 18.0f);
    // The number at the end of the class name is the size in points. A name that is not a known
    // class is refused with error 380.
    label->setzeEigenschaft("FontClass", Wert("LSU13"));
    EXPECT_FLOAT_EQ(label->eigenschaft("Font.Size").alsSingle(), 13.0f);
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 13.0);
    EXPECT_EQ(fehlerNummer([&] { label->setzeEigenschaft("FontClass", Wert("Arial12")); }), 380);
    // Alignment 3 also turns the layout direction to right-to-left. A value the control does not
    // know, such as 6, gives error 380, while an unknown member gives 438.
    label->setzeEigenschaft("Alignment", Wert(int16_t{3}));
    EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(fehlerNummer([&] { label->setzeEigenschaft("Alignment", Wert(int16_t{6})); }), 380);
    EXPECT_EQ(fehlerNummer([&] { (void)label->eigenschaft("Caption"); }), 438);

    Header* kopf = container.erzeugeHeader(entwurf("Header", -1, 0));
    EXPECT_EQ(fehlerNummer([&] { (void)kopf->eigenschaft("Font.Size"); }), 438)
        << "a header has no font";
}

TEST_F(Widgets, SollwertfeldZeigtSkaliertUndSchreibtSeineVariable) {
    VWSVarIn* feld = zeitfeld(1);
    auto* w = dynamic_cast<QLabel*>(feld);
    // The display divides by the factor, 1500 / 1000 = 1.5, but the variable receives the raw
    // 1500.
    feld->setValue(Wert(int32_t{1500}));
    EXPECT_EQ(w->text(), "1.5");
    EXPECT_EQ(plattform->laufzeit().lesen("Ch-1.intern_v<.l1_01>"), Wert(int32_t{1500}));
    EXPECT_DOUBLE_EQ(feld->anzeigeFaktor(), 1000.0);
    // Turning scaling off makes the factor read as 1 although the design says 1000.
    feld->setAnzeigeSkalierung(0);
    EXPECT_EQ(w->text(), "1500");
    EXPECT_DOUBLE_EQ(feld->anzeigeFaktor(), 1.0);
    feld->setValue(Wert(1.0 / 3.0));
    EXPECT_EQ(w->text(), "0.333");
    EXPECT_EQ(feld->value(), Wert(1.0 / 3.0)) << "the field keeps the raw value";

    // From here on the test platform refuses writes to this variable, so the field has to keep its
    // former value along with the error.
    plattform->variablen().schreibenVerweigert.insert("Ch-1.intern_v<.l1_01>");
    EXPECT_NE(fehlerNummer([&] { feld->setValue(Wert(7)); }), 0);
    EXPECT_EQ(feld->value(), Wert(1.0 / 3.0)) << "a value its variable refused is not shown";
}

TEST_F(Widgets, SollwertfeldZeigtEinenWertWieDieMeldungenDerSeite) {
    VWSVarIn* feld = zeitfeld(3);
    auto* w = dynamic_cast<QLabel*>(feld);
    // A minutes row shows its milliseconds divided by 60000, with scaling off.
    feld->setAnzeigeSkalierung(0);
    const std::pair<Wert, const char*> faelle[] = {
        {Wert(90030.0 / 60000.0), "1.501"},  // 1.5005 min: half a thousandth rounds up
        {Wert(2.0005), "2.001"},
        {Wert(-0.0004), "0"},
        {Wert(4.5), "4.5"},
        {Wert(int32_t{1500}), "1500"},
        {Wert(std::numeric_limits<double>::infinity()), "inf"},
        {Wert(std::nan("")), "nan"},
    };
    for (const auto& [wert, text] : faelle) {
        SCOPED_TRACE(text);
        feld->setValue(wert);
        EXPECT_EQ(w->text().toStdString(), text);
        // Only Doubles are compared with zahl, the function behind the page's messages.
        if (wert.typ() == WertTyp::Double) {
            EXPECT_EQ(w->text().toStdString(), Eingabemodell::zahl(wert.alsDouble()))
                << "the field and the page's messages show one value alike";
        }
    }
    // Scaling comes back with the factor from the design, which was kept while it was off: 1500500
    // / 1000 = 1500.5.
    feld->setAnzeigeSkalierung(-1);
    feld->setValue(Wert(int32_t{1500500}));
    EXPECT_EQ(w->text(), "1500.5");
}

TEST_F(Widgets, WaechterMeldetAenderungenSeinerVariablen) {
    VWSVarServer* waechter = container.erzeugeVWSVarServer(entwurf("DDZahlEmpfang_2", -1, 0));
    std::vector<Wert> gesehen;
    waechter->beiChange([&](const Wert& w) { gesehen.push_back(w); });
    waechter->setVariable("Ch1.X7_T_zeiten<.mX7_ddzaehler_2>");
    // Counting alone does not call the handler; the change waits until zustellen runs.
    plattform->linie().zaehlen(250);
    plattform->laufzeit().zustellen();
    ASSERT_EQ(gesehen.size(), 1u);
    EXPECT_EQ(gesehen[0], Wert(int32_t{250}));
    // Watching a new variable must end the old subscription.
    waechter->setVariable("Ch1.X7_T_zeiten<.mX7_ddzaehler_4>");
    gesehen.clear();
    // Raises _ddzaehler_2 as well as _ddzaehler_4. A leftover subscription would therefore show up
    // as a second entry. The value is 250 + 1 = 251, since _ddzaehler_4 was counted along before
    // it was watched.
    plattform->linie().zaehlen(1);
    plattform->laufzeit().zustellen();
    ASSERT_EQ(gesehen.size(), 1u) << "only the newly watched variable";
    EXPECT_EQ(gesehen[0], Wert(int32_t{251}));
}

TEST_F(Widgets, FusszeileMeldetNurFreigegebeneTasten) {
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(entwurf("Fußzeile", -1, 0)));
    std::vector<int16_t> gedrueckt;
    fuss->beiTasteClick([&](int16_t t) { gedrueckt.push_back(t); });
    // The key is not enabled yet, so this press must leave no trace. The two expected entries come
    // from the later call and from the mouse click.
    fuss->druecken(10);
    fuss->setTasteFreigabe(10, true);
    fuss->druecken(10);
    auto* knopf = fuss->findChild<QToolButton*>("Taste10");
    ASSERT_NE(knopf, nullptr);
    QTest::mouseClick(knopf, Qt::LeftButton);
    EXPECT_EQ(gedrueckt, (std::vector<int16_t>{10, 10}));
    fuss->setTasteHintergrund(4, 0x008000);
    EXPECT_EQ(fuss->TasteHintergrundLesen(4), 0x008000);
    // There is no key 12, so this is an index error.
    EXPECT_EQ(fehlerNummer([&] { fuss->setTasteFreigabe(12, true); }), 9);
}

TEST_F(Widgets, FusszeileZeigtBilderUndTexteUndNimmtFunktionstasten) {
    QImage bild(32, 32, QImage::Format_RGB32);
    bild.fill(Qt::blue);
    std::filesystem::create_directories(panel.pfad("Standard"));
    ASSERT_TRUE(bild.save(QString::fromStdString(panel.pfad("Standard/key10.png"))));
    container.show();
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(entwurf("Fußzeile", -1, 0)));
    fuss->show();
    auto* knopf = fuss->findChild<QToolButton*>("Taste10");
    fuss->setTasteTextNr(10, 1110);
    EXPECT_EQ(knopf->text(), "OK text");
    // Case and separator differ from the file key10.png on disk, yet the picture must be found.
    fuss->setTasteBild(10, "standard\\KEY10.png");
    EXPECT_FALSE(knopf->icon().isNull());
    fuss->setTasteBild(10, "Standard\\missing.gif");
    EXPECT_TRUE(knopf->icon().isNull()) << "a picture that cannot be loaded leaves the text";
    EXPECT_EQ(knopf->text(), "OK text");
    // The name is kept as it was set, even though no picture came of it.
    EXPECT_EQ(fuss->tasteBild(10), "Standard\\missing.gif");

    std::vector<int16_t> gedrueckt;
    fuss->beiTasteClick([&](int16_t t) { gedrueckt.push_back(t); });
    // Qt needs the window to be active before simulated keys reach it as they would from an
    // operator.
    container.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    // Pressed while the key is disabled. Only the second F10, after enabling, may be reported.
    QTest::keyClick(&container, Qt::Key_F10);
    fuss->setTasteFreigabe(10, true);
    QTest::keyClick(&container, Qt::Key_F10);
    EXPECT_EQ(gedrueckt, (std::vector<int16_t>{10})) << "only an enabled key";
}

// A key shows its colour and its picture (greyed while it is disabled) and paints again only
// when one of them changes: the page sets every key on each show and each OK.
TEST_F(Widgets, FusstasteMaltIhreFarbeUndNurWennSichEtwasAendert) {
    QImage blau(32, 32, QImage::Format_RGB32);
    blau.fill(Qt::blue);
    std::filesystem::create_directories(panel.pfad("Standard"));
    ASSERT_TRUE(blau.save(QString::fromStdString(panel.pfad("Standard/key10.png"))));
    container.resize(1024, 768);
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(entwurf("Fußzeile", -1, 0)));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    auto* vier = fuss->findChild<QToolButton*>("Taste4");
    auto* zehn = fuss->findChild<QToolButton*>("Taste10");
    test::Malzaehler malen(&container);
    // Grabbing paints the key: those paints are not the key's own.
    auto mitte = [&](QWidget* w) {
        const QRgb p = w->grab().toImage().pixel(w->width() / 2, w->height() / 2);
        malen.neueRunde();
        return p;
    };
    auto gemalt = [&](QWidget* w) {
        // Setters only request a repaint, so the event loop has to run for a moment before the
        // paints can be counted.
        QTest::qWait(30);
        const int n = malen.von(w);
        malen.neueRunde();
        return n;
    };
    // Throws away the paints caused by showing the window, so that the first count below starts
    // from zero.
    gemalt(vier);

    fuss->setTasteHintergrund(4, 0x008000);
    EXPECT_GT(gemalt(vier), 0);
    EXPECT_EQ(mitte(vier), qRgb(0, 0x80, 0)) << "the entered green";
    // The colour is painted by the key itself and not set through a style sheet.
    EXPECT_TRUE(vier->styleSheet().isEmpty());
    fuss->setTasteHintergrund(4, 0x008000);
    // Disabled and without a text number is how the key started, so these calls, like the repeated
    // colour, must change nothing.
    fuss->setTasteFreigabe(4, false);
    fuss->setTasteTextNr(4, 0);
    EXPECT_EQ(gemalt(vier), 0) << "nothing changed";
    fuss->setTasteHintergrund(4, 0xC0C0C0);
    EXPECT_GT(gemalt(vier), 0);
    EXPECT_EQ(mitte(vier), qRgb(0xC0, 0xC0, 0xC0));

    fuss->setTasteBild(10, "Standard\\key10.png");
    fuss->setTasteFreigabe(10, true);
    EXPECT_GT(gemalt(zehn), 0);
    const QRgb frei = mitte(zehn);
    EXPECT_EQ(frei, qRgb(0, 0, 255)) << "the picture in the middle of the key";
    fuss->setTasteBild(10, "Standard\\key10.png");
    EXPECT_EQ(gemalt(zehn), 0) << "the same picture again";
    fuss->setTasteFreigabe(10, false);
    EXPECT_GT(gemalt(zehn), 0);
    const QRgb gesperrt = mitte(zehn);
    EXPECT_NE(gesperrt, frei) << "greyed while disabled";
    // In plain blue the two channels differ by 255; in a greyed picture they lie close together.
    EXPECT_LT(std::abs(qRed(gesperrt) - qBlue(gesperrt)), 40) << "grey, not blue";

    // Each name is looked up once: the bar keeps what it loaded, also when the key showed
    // another picture in between.
    std::filesystem::remove(panel.pfad("Standard/key10.png"));
    // Another picture in between makes the key drop its icon. The next call can then succeed only
    // from what the bar has kept, because the file is gone.
    fuss->setTasteBild(10, "Standard\\OK.wmf");
    fuss->setTasteBild(10, "Standard\\key10.png");
    EXPECT_FALSE(zehn->icon().isNull());
}

TEST_F(Widgets, ContainerMeldetNurFremdeGroessenaenderungen) {
    // Qt holds back resize events of a hidden widget until it is shown, so the counts below need a
    // visible container.
    container.show();
    int gemeldet = 0;
    container.beiResize([&] { ++gemeldet; });
    // Size changes made through the container's own properties must stay silent, or a page that
    // sets its size inside the resize handler would call itself again.
    container.setHeight(11520);
    container.setWidth(15360);
    EXPECT_EQ(gemeldet, 0);
    EXPECT_EQ(container.size(), QSize(qRound(15360 / container.twipsProPixelX()),
                                      qRound(11520 / container.twipsProPixelY())));
    // A resize from outside is reported once, and the width in twips is then derived from the new
    // pixel size.
    container.resize(300, 200);
    EXPECT_EQ(gemeldet, 1);
    EXPECT_FLOAT_EQ(container.Width(), 300 * container.twipsProPixelX());
}

TEST_F(Widgets, FehleranzeigeListetUndProtokolliert) {
    Protokoll protokoll(panel.pfad("zyklora-panel.log"), false);
    // The log lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete a local object.
    Fehleranzeige anzeige(std::shared_ptr<Protokoll>(&protokoll, [](Protokoll*) {}), false);
    anzeige.ErrMessage(13, "Type mismatch", "Wert", "UserControl_Initialize", true);
    anzeige.ErrMessage(6, "Overflow", "Wert", "PosObjekt", false);
    EXPECT_EQ(anzeige.anzahlZeilen(), 2);
    ASSERT_EQ(protokoll.fehlerberichte().size(), 2u);
    // The last argument of ErrMessage arrives in the report as ersteMeldung.
    EXPECT_TRUE(protokoll.fehlerberichte()[0].ersteMeldung);
    const std::string log = panel.lesen("zyklora-panel.log");
    EXPECT_NE(log.find("error 13 in UserControl_Initialize: Type mismatch (Wert)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("error 6 in PosObjekt: Overflow"), std::string::npos);
    EXPECT_FALSE(anzeige.isVisible()) << "no operator: the window stays closed";
}

}  // namespace
}  // namespace zyklora::plattform
