#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QtTest/QTest>
#include <QRegion>
#include <QWidget>
#include <cmath>
#include <filesystem>

#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::Wert;

class Hintergrund : public Seitentest {
  protected:
    void zeigen(int aufloesung, const std::string& weitere = "") {
        panel.panelIni(aufloesung, weitere);
        Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(Presettabelle::maschine("X7"));
        starten();
        container->show();
        seite->UserControl_Show();
    }
    const QImage& ebene() { return container->zeichnung().bild(); }
    QRgb pixel(int x, int y) { return ebene().pixel(x, y); }
    bool leer(int x, int y) { return qAlpha(pixel(x, y)) == 0; }
    // Black pixels of row y between x1 and x2.
    int schwarz(int y, int x1, int x2) {
        int n = 0;
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) == qRgb(0, 0, 0);
        return n;
    }
    // The pixel row of the middle below setpoint row i, as the page computes it.
    int mitte(int i) {
        const float unten = seite->kinder().Sollwert[i]->Top() + seite->kinder().Sollwert[i]->Height();
        return static_cast<int>(
            std::floor((unten + (seite->kinder().Sollwert[i + 1]->Top() - unten) / 2) / 15));
    }
};

TEST_F(Hintergrund, DerRahmenBei1024LiegtAufSeinenPixeln) {
    zeigen(1024);
    ASSERT_EQ(ebene().size(), QSize(1024, 768));
    const QRgb weiss = qRgb(255, 255, 255), grau = qRgb(128, 128, 128);
    // Rahmen(0, 1676.25, 15360, 10271): rows 111/112 white, 683/684 grey, columns 0/1 white,
    // 1022/1023 grey.
    for (int x : {5, 500, 1000}) {
        EXPECT_EQ(pixel(x, 111), weiss) << x;
        EXPECT_EQ(pixel(x, 112), weiss) << x;
        EXPECT_TRUE(leer(x, 110));
        EXPECT_EQ(pixel(x, 683), grau) << x;
        EXPECT_EQ(pixel(x, 684), grau) << x;
        EXPECT_TRUE(leer(x, 685));
    }
    for (int y : {200, 400, 600}) {
        EXPECT_EQ(pixel(0, y), weiss);
        EXPECT_EQ(pixel(1, y), weiss);
        EXPECT_EQ(pixel(1022, y), grau);
        EXPECT_EQ(pixel(1023, y), grau);
    }
    EXPECT_EQ(seite->kinder().container.flaeche().DrawStyle(), 0) << "the pen is left solid";
    EXPECT_FALSE(seite->kinder().container.flaeche().AutoRedraw());
}

TEST_F(Hintergrund, DieTrennlinienLiegenInDerMitteZwischenDenZeilen) {
    zeigen(1280);
    // Design scale: left lines at 3135 (row 209) and 3817.5 (row 254), from 165 to 9600.
    EXPECT_EQ(mitte(1), 209);
    EXPECT_EQ(mitte(2), 254);
    for (int zeile : {209, 254}) {
        const int n = schwarz(zeile, 11, 639);
        EXPECT_GT(n, 200) << "a dotted line, " << zeile;
        EXPECT_LT(n, 629) << "dotted, not solid";
        EXPECT_EQ(schwarz(zeile, 0, 10), 0) << "starts at the caption";
    }
    EXPECT_GT(schwarz(209, 641, 1272), 200) << "the right column's first line";
    EXPECT_EQ(schwarz(209, 1274, 1279), 0) << "ends at the unit's right edge (19095)";
    EXPECT_GT(schwarz(669, 641, 1272), 200) << "between the DD pairs 31/32 and 33/34 (10035)";
    EXPECT_EQ(schwarz(230, 0, 1279), 0);
    // Below row 28 and through the divider no line, down to the one between the DD pairs.
    for (int zeile = mitte(27) + 10; zeile < 669; zeile += 10)
        EXPECT_EQ(schwarz(zeile, 641, 1272), 0) << zeile;
    EXPECT_TRUE(berichte().empty());
}

// The separators at the smaller screens: midway between the scaled rows, never on a row.
TEST_F(Hintergrund, DieTrennlinienFolgenDerAufloesung) {
    for (int aufloesung : {1024, 800}) {
        SCOPED_TRACE(aufloesung);
        zeigen(aufloesung);
        const int breite = aufloesung / 2;
        for (int i : {1, 2, 15}) {
            const int zeile = mitte(i);
            const float unten = (seite->kinder().Sollwert[i]->Top() + seite->kinder().Sollwert[i]->Height()) / 15;
            EXPECT_GT(zeile, unten) << "below row " << i;
            EXPECT_LT(zeile, seite->kinder().Sollwert[i + 1]->Top() / 15) << "above row " << i + 1;
            EXPECT_GT(schwarz(zeile, 11, breite - 1), breite / 4) << "line at " << zeile;
            EXPECT_EQ(schwarz(zeile - 2, 11, breite - 1), 0) << "dotted on one pixel row";
        }
        beenden();
    }
}

TEST_F(Hintergrund, MitHintergrundbildKeinRahmenAberTrennlinien) {
    std::filesystem::create_directories(panel.pfad("Standard"));
    QImage bild(800, 600, QImage::Format_RGB32);
    bild.fill(QColor(200, 220, 240));
    ASSERT_TRUE(bild.save(QString::fromStdString(panel.pfad("Standard/service_800.bmp")), "BMP"));
    zeigen(800, "BackgroundPicture=true");
    EXPECT_TRUE(container->zeichnung().hatPicture());
    EXPECT_TRUE(leer(300, 87)) << "no frame along the top";
    EXPECT_TRUE(leer(0, 300)) << "no frame along the left";
    EXPECT_GT(schwarz(mitte(1), 10, 390), 100);
    EXPECT_TRUE(plattform->protokoll().meldungen().empty() ||
                plattform->protokoll().meldungen().back().find("service_800") == std::string::npos);
}

// What the operator sees is the kept drawing: wherever no child covers the page, the painted
// page shows each drawn pixel of it; and a page shown again and again keeps one drawing.
TEST_F(Hintergrund, DieSeiteZeigtDieGezeichneteEbeneUndWiederholtesZeigenHaeuftNichts) {
    for (int aufloesung : {1280, 800}) {
        SCOPED_TRACE(aufloesung);
        zeigen(aufloesung);
        const QImage gemalt = container->grab().toImage();
        const QImage ebene = container->zeichnung().bild();
        ASSERT_EQ(gemalt.size(), ebene.size());
        QRegion bedeckt;
        for (const QWidget* kind : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (kind->isVisible()) bedeckt += kind->geometry();
        int verglichen = 0, anders = 0;
        for (int y = 0; y < ebene.height(); ++y)
            for (int x = 0; x < ebene.width(); ++x) {
                if (qAlpha(ebene.pixel(x, y)) == 0 || bedeckt.contains(QPoint(x, y))) continue;
                ++verglichen;
                anders += gemalt.pixel(x, y) != ebene.pixel(x, y);
            }
        EXPECT_GT(verglichen, 2 * aufloesung) << "the frame and the lines between the rows";
        EXPECT_EQ(anders, 0);

        const std::size_t striche = container->zeichnung().striche();
        EXPECT_GT(striche, 20u);
        for (int n = 0; n < 20; ++n) seite->UserControl_Show();
        EXPECT_EQ(container->zeichnung().striche(), striche);
        EXPECT_EQ(container->zeichnung().bild(), ebene);
        beenden();
    }
}

// A part of the page painted again (a value that changed, the field behind it) shows what a
// full paint shows: the strokes through that part are there, cut at its edges.
TEST_F(Hintergrund, EinTeilDerSeiteNeuGemaltZeigtWasDieGanzeZeigt) {
    zeigen(1280);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    QTest::qWait(50);
    // Across the left column's first separator and the frame's top edge, both partly.
    for (const QRect teil : {QRect(300, 200, 100, 20), QRect(0, 140, 40, 20)}) {
        SCOPED_TRACE(teil.y());
        container->repaint(teil);
        const QImage schirm = container->screen()->grabWindow(container->winId()).toImage();
        const QImage ganz = container->grab().toImage();
        int anders = 0, schwarzOderWeiss = 0;
        for (int y = teil.top(); y <= teil.bottom(); ++y)
            for (int x = teil.left(); x <= teil.right(); ++x) {
                anders += schirm.pixel(x, y) != ganz.pixel(x, y);
                schwarzOderWeiss += ganz.pixel(x, y) == qRgb(0, 0, 0) ||
                                    ganz.pixel(x, y) == qRgb(255, 255, 255);
            }
        EXPECT_GT(schwarzOderWeiss, 10) << "a stroke runs through it";
        EXPECT_EQ(anders, 0);
    }
}

// An actual value paints itself whole, with what the page shows behind it: the same pixels as
// a label the page shows through, also where the separator between the DD pairs and the end of
// a caption right up to its edge lie under it.
TEST_F(Hintergrund, EinIstwertMaltSichGanzSoWieDieSeiteDurchIhnZeigte) {
    zeigen(1280, "Machines=1");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    auto* beschriftung =
        dynamic_cast<QLabel*>(dynamic_cast<QWidget*>(seite->kinder().DDBeschriftung[32]));
    ASSERT_NE(beschriftung, nullptr);
    beschriftung->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    beschriftung->setText("Charge Ist WWWW");
    for (int ist : {32, 34}) {
        SCOPED_TRACE(ist);
        auto* wert = dynamic_cast<QWidget*>(seite->kinder().Istwert[ist]);
        ASSERT_NE(wert, nullptr);
        ASSERT_TRUE(wert->testAttribute(Qt::WA_OpaquePaintEvent));
        const QRect ort = wert->geometry();
        beschriftung->grab();  // its look kept, as after its first paints
        beschriftung->grab();
        const QImage selbst = container->grab(ort).toImage();
        wert->setAttribute(Qt::WA_OpaquePaintEvent, false);
        const QImage durch = container->grab(ort).toImage();
        wert->setAttribute(Qt::WA_OpaquePaintEvent, true);
        ASSERT_EQ(selbst.size(), durch.size());
        int anders = 0;
        for (int y = 0; y < selbst.height(); ++y)
            for (int x = 0; x < selbst.width(); ++x) {
                const QRgb a = selbst.pixel(x, y), b = durch.pixel(x, y);
                anders += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                          std::abs(qBlue(a) - qBlue(b)) > 2;
            }
        EXPECT_EQ(anders, 0);
    }
    // The separator between the first two DD pairs runs under the first value.
    const QRect erster = dynamic_cast<QWidget*>(seite->kinder().Istwert[32])->geometry();
    int striche = 0;
    const QImage ebene = container->zeichnung().bild();
    for (int y = erster.top(); y <= erster.bottom(); ++y)
        for (int x = erster.left(); x <= erster.right(); ++x) striche += qAlpha(ebene.pixel(x, y)) > 0;
    EXPECT_GT(striche, 5);
}

TEST_F(Hintergrund, RahmenMitTextUndUeberlauf) {
    zeigen(1280);
    // Outside the build the host asks for a kept drawing itself.
    seite->kinder().container.flaeche().setAutoRedraw(true);
    seite->Rahmen(Wert("150"), Wert("150"), Wert("1500"), 1500);
    EXPECT_EQ(pixel(50, 10), qRgb(255, 255, 255)) << "numbers given as text draw as numbers";
    EXPECT_EQ(pixel(50, 99), qRgb(128, 128, 128));
    EXPECT_EQ(pixel(10, 99), qRgb(255, 255, 255)) << "the left edge is drawn after the bottom bar";
    EXPECT_TRUE(berichte().empty());
    seite->Rahmen(Wert("abc"), Wert(0), Wert(100), 100);
    EXPECT_EQ(berichte().size(), 4u) << "the four drawings that use x1";
    seite->Rahmen(Wert(0), Wert(0), Wert(100), -32760);
    EXPECT_EQ(berichte().size(), 6u) << "the two drawings that use Y2 - 15";
    EXPECT_EQ(berichte().back(), "Rahmen:6");
}

}  // namespace
}  // namespace zyklora::test
