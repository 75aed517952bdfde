#include <gtest/gtest.h>

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

#include "core/Skalierung.h"
#include "platform/Eingabemaske.h"
#include "platform/IniEingabe.h"
#include "platform/VWSIndex.h"
#include "platform/VWSVarIn.h"
#include "platform/VWSVarServer.h"
#include "tests/editing/Bedienung.h"
#include "tests/fixtures/Seitenansicht.h"
#include "tests/fixtures/Seitenumgebung.h"

// Rectangles in failure messages as "x,y width x height".
static void PrintTo(const QRect& r, std::ostream* aus) {
    *aus << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace zyklora::test {
namespace {

using plattform::Wert;

int rechts(const QRect& r) {
    return r.x() + r.width();
}
int unten(const QRect& r) {
    return r.y() + r.height();
}
QRect platz(const QWidget& container, const QString& name) {
    return kind(container, name).geometry();
}

/// A placed child as the screen shows it.
struct Kindbild {
    QRect platz;
    /// Its place as the page set it, in twips.
    QRectF twips;
    qreal schrift;
    /// Horizontal alignment of a label's text as shown: left of a right-to-left label is right.
    Qt::Alignment ausrichtung;
    Qt::LayoutDirection richtung;
};
using Bild = std::map<QString, Kindbild>;

/// Every placed child of the page by object name (its invisible helpers have no place).
Bild bild(const QWidget& container) {
    Bild b;
    for (QWidget* w : container.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto* e = dynamic_cast<const plattform::Steuerelement*>(w);
        if (e == nullptr || (e->Width() == 0 && e->Height() == 0)) continue;
        Kindbild k{w->geometry(),
                   QRectF(e->Left(), e->Top(), e->Width(), e->Height()),
                   w->font().pointSizeF(),
                   {},
                   w->layoutDirection()};
        if (const auto* label = qobject_cast<const QLabel*>(w))
            k.ausrichtung = QStyle::visualAlignment(label->layoutDirection(), label->alignment()) &
                            (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        b[w->objectName()] = k;
    }
    return b;
}

/// The children as the page creates them, before its start-up places anything.
Bild wieErzeugt() {
    plattform::QtSeitenContainer leer;
    Zyklora roh(leer);
    return bild(leer);
}

/// Each child of `ist` in the place and font it has in `soll`; `ausser` keeps its own font.
void erwarteGleichesBild(const Bild& ist, const Bild& soll, const QString& ausser = {}) {
    ASSERT_EQ(ist.size(), soll.size());
    for (const auto& [name, k] : ist) {
        const Kindbild& s = soll.at(name);
        EXPECT_EQ(k.platz, s.platz) << name.toStdString();
        if (name != ausser) {
            EXPECT_EQ(k.schrift, s.schrift) << name.toStdString();
        }
    }
}

// What a screen of each resolution shows, in pixels.
struct Bildschirm {
    int breite, hoehe;
    /// Heights of the header bar and of the footer bar.
    int kopf, fuss;
    QRect ersteBeschriftung;
    /// Top of the first DD pair's actual value: it sits lower in its row than the fields.
    int istwertOben;
    /// From one row to the next.
    double zeilenraster;
    /// What snapping each edge down on its own may open or close between neighbours.
    int spiel;
};
const Bildschirm bildschirme[] = {
    {1280, 1024, 104, 108, {11, 167, 452, 36}, 634, 46, 0},
    {1024, 768, 78, 81, {8, 125, 361, 27}, 475, 34.5, 1},
    {800, 600, 61, 63, {6, 97, 282, 21}, 371, 26.953125, 1},
};

// A row on the screen: its caption, its value (a setpoint field or an actual value), its unit.
struct Zeile {
    int nummer;
    QString beschriftung, wert, einheit;
};
Zeile zeile(int i) {
    if (i >= 32 && i % 2 == 0)
        return {i, zeilenname("DDBeschriftung", i), zeilenname("Istwert", i),
                zeilenname("DDEinheit", i)};
    return {i, zeilenname("Beschriftung", i), zeilenname("Sollwert", i), zeilenname("Einheit", i)};
}
// The left column of times and the right one of counters, top to bottom.
std::vector<Zeile> spalte(std::initializer_list<int> nummern) {
    std::vector<Zeile> z;
    for (int i : nummern) z.push_back(zeile(i));
    return z;
}
const std::vector<Zeile> linkeSpalte =
    spalte({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const std::vector<Zeile> rechteSpalte =
    spalte({21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36});
// The left row a right row shares its line with; the line of left row 9 stays empty on the right.
int linkeNachbarzeile(int rechts) {
    return rechts <= 28 ? rechts - 20 : rechts - 21;
}

class Start : public Seitentest {
  protected:
    QWidget& kind(const QString& name) const { return test::kind(*container, name); }
    QRect platz(const QString& name) const { return test::platz(*container, name); }
    template <class T = plattform::Steuerelement>
    T& element(const QString& name) const {
        return test::element<T>(*container, name);
    }
    Wert zustand(const std::string& name) const { return test::zustand(*seite, name); }
    qreal schrift(const QString& name) const { return kind(name).font().pointSizeF(); }
    /// The strip a row takes on the screen.
    QRect band(const Zeile& z) const {
        return platz(z.beschriftung) | platz(z.wert) | platz(z.einheit);
    }
    /// Starts the page afresh at `aufloesung` with further [Panel] lines.
    void neuStarten(int aufloesung, const std::string& weitere = "") {
        beenden();
        panel.panelIni(aufloesung, weitere);
        starten();
    }
};

TEST_F(Start, DerBildschirmHatFuenfzehnTwipsProPixel) {
    starten();
    ASSERT_FLOAT_EQ(container->twipsProPixelX(), 15.0f) << "the pixel figures below assume 96 DPI";
    ASSERT_FLOAT_EQ(container->twipsProPixelY(), 15.0f);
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
        neuStarten(f.parameter);
        EXPECT_EQ(MGlobal::Aufloesung, f.aufloesung);
        EXPECT_EQ(MGlobal::AufloesungStr, std::to_string(f.aufloesung));
        EXPECT_FLOAT_EQ(MGlobal::FaktorX, f.faktorX);
        EXPECT_FLOAT_EQ(MGlobal::FaktorY, f.faktorY);
        EXPECT_FLOAT_EQ(container->Width(), f.seiteBreite);
        EXPECT_FLOAT_EQ(container->Height(), f.seiteHoehe);
        EXPECT_EQ(schrift("Beschriftung_1"), f.beschriftung);
        EXPECT_EQ(schrift("Einheit_21"), f.beschriftung);
        EXPECT_EQ(schrift("DDBeschriftung_32"), f.beschriftung);
        EXPECT_EQ(schrift("Überschrift1"), f.ueberschrift);
        EXPECT_EQ(schrift("Sollwert_1"), f.sollwert);
        EXPECT_EQ(schrift("Istwert_32"), f.sollwert);
        EXPECT_EQ(element("Beschriftung_1").eigenschaft("FontClass").alsString(),
                  f.klasseBeschriftung);
        EXPECT_EQ(element("Überschrift2").eigenschaft("FontClass").alsString(),
                  f.klasseUeberschrift);
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, KopfleisteUeberschriftenUndFusszeileRahmenDieSeiteJeAufloesung) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        EXPECT_EQ(container->size(), QSize(b.breite, b.hoehe));
        // The header bar on top and the footer bar at the bottom, across the whole page.
        const QRect kopf = platz("Header");
        EXPECT_EQ(kopf, QRect(0, 0, b.breite, b.kopf));
        EXPECT_EQ(platz("Fußzeile"), QRect(0, b.hoehe - b.fuss, b.breite, b.fuss));
        // The two headings share the width below the header, half each.
        const QRect ueber1 = platz("Überschrift1"), ueber2 = platz("Überschrift2");
        EXPECT_EQ(ueber1.x(), 0);
        EXPECT_EQ(rechts(ueber1), b.breite / 2);
        EXPECT_EQ(ueber2.x(), b.breite / 2);
        EXPECT_EQ(rechts(ueber2), b.breite);
        EXPECT_EQ(ueber2.y(), ueber1.y());
        EXPECT_EQ(ueber2.height(), ueber1.height());
        EXPECT_NEAR(ueber1.y(), unten(kopf), b.spiel);
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, ZeitenLinksUndZaehlerRechtsStehenZeilenweiseZwischenUeberschriftUndFusszeile) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        EXPECT_EQ(platz("Beschriftung_1"), b.ersteBeschriftung);
        EXPECT_EQ(platz("Istwert_32").y(), b.istwertOben);
        const QRect teiler = platz("Feld_1"), fuss = platz("Fußzeile");
        const int unterUeberschrift = unten(platz("Überschrift1"));
        for (const std::vector<Zeile>* spalte : {&linkeSpalte, &rechteSpalte}) {
            const bool links = spalte == &linkeSpalte;
            std::map<QString, QRect> erste;  // per kind of control: its place in the first row
            const Zeile* vorige = nullptr;
            for (const Zeile& z : *spalte) {
                SCOPED_TRACE(z.nummer);
                const QRect text = platz(z.beschriftung), wert = platz(z.wert),
                            einheit = platz(z.einheit);
                const bool istwert = z.wert.startsWith("Istwert");
                // Caption, value and unit from left to right, close together. The actual
                // value's box reaches a pixel into its caption's as designed.
                EXPECT_LE(rechts(text), wert.x() + (istwert ? 1 : 0));
                EXPECT_LE(wert.x() - rechts(text), 4);
                EXPECT_LE(rechts(wert), einheit.x());
                if (!istwert) {
                    EXPECT_LE(einheit.x() - rechts(wert), 4);
                }
                // … on one line.
                EXPECT_EQ(einheit.y(), text.y());
                EXPECT_EQ(einheit.height(), text.height());
                if (!istwert) {
                    EXPECT_GE(wert.y(), text.y());
                    EXPECT_LE(wert.y(), text.y() + 1);
                    EXPECT_LE(unten(wert), unten(text) + 1);
                }
                EXPECT_GE(wert.center().y(), text.y());
                EXPECT_LE(wert.center().y(), unten(text));
                // Straight columns: each kind of control at one x and one width.
                using Art = std::pair<QString, QRect>;
                for (const auto& [art, r] :
                     {Art{"caption", text}, Art{z.wert.section('_', 0, 0), wert},
                      Art{"unit", einheit}}) {
                    const QRect& oben = erste.emplace(art, r).first->second;
                    EXPECT_EQ(r.x(), oben.x()) << art.toStdString();
                    EXPECT_EQ(r.width(), oben.width()) << art.toStdString();
                }
                if (istwert) {
                    // The actual values stand in the column of the setpoint fields.
                    const QRect soll = platz("Sollwert_31");
                    EXPECT_GE(wert.center().x(), soll.x());
                    EXPECT_LE(wert.center().x(), rechts(soll));
                }
                // The left column left of the divider, the right one right of it.
                if (links) {
                    EXPECT_GE(text.x(), 0);
                    EXPECT_LE(rechts(einheit), teiler.x());
                } else {
                    EXPECT_GE(text.x(), rechts(teiler));
                    EXPECT_LE(rechts(einheit), b.breite);
                }
                // Rows top to bottom between the headings and the footer, without overlap, at
                // one pitch; a right row on the line of its left neighbour.
                EXPECT_GE(band(z).y(), unterUeberschrift);
                EXPECT_LE(unten(band(z)), fuss.y());
                if (vorige) {
                    EXPECT_LE(unten(band(*vorige)), band(z).y());
                }
                if (links && vorige) {
                    EXPECT_NEAR(text.y() - platz(vorige->beschriftung).y(), b.zeilenraster, 0.99);
                }
                if (!links) {
                    const QRect nachbar = platz(zeile(linkeNachbarzeile(z.nummer)).beschriftung);
                    EXPECT_EQ(text.y(), nachbar.y());
                    EXPECT_EQ(text.height(), nachbar.height());
                }
                vorige = &z;
            }
        }
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, DieTrennlinienTeilenDieSpaltenUndDieZaehlerVonDenDDZeilen) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        // The vertical divider between the columns, from between the headings and the first
        // row to between the last row and the footer.
        const QRect teiler = platz("Feld_1");
        EXPECT_GE(teiler.x(), rechts(platz("Einheit_1")));
        EXPECT_LE(rechts(teiler), platz("Beschriftung_21").x());
        EXPECT_GE(teiler.y(), unten(platz("Überschrift1")));
        EXPECT_LE(teiler.y(), band(linkeSpalte.front()).y());
        EXPECT_GE(unten(teiler), unten(band(linkeSpalte.back())));
        EXPECT_LE(unten(teiler), platz("Fußzeile").y());
        // The horizontal one over the right column in its empty line, on the line of left row
        // 9, from two pixels inside the vertical one to two pixels before the units' end.
        const QRect quer = platz("Feld_2"), leer = platz("Beschriftung_9");
        EXPECT_EQ(quer.x(), rechts(teiler) - 2);
        EXPECT_NEAR(rechts(quer), rechts(platz("Einheit_21")) - 2, b.spiel);
        EXPECT_GE(quer.y(), unten(band(zeile(28))));
        EXPECT_LE(unten(quer), band(zeile(31)).y());
        EXPECT_GE(quer.y(), leer.y());
        EXPECT_LE(unten(quer), unten(leer));
    }
}

TEST_F(Start, JedesKindLiegtAufDerSeiteUndAufGanzenPixeln) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        // Every field, label, divider and panel on whole pixels. The bars are sized exactly;
        // the design screen leaves the headings their 45⅓ pixels.
        const float tpp = container->twipsProPixelX();
        for (const auto& [name, k] : bild(*container)) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(QRect(QPoint(0, 0), container->size()).contains(k.platz));
            if (name == "Header" || name == "Fußzeile") continue;
            EXPECT_FLOAT_EQ(k.twips.x(), tpp * k.platz.x());
            EXPECT_FLOAT_EQ(k.twips.y(), tpp * k.platz.y());
            EXPECT_FLOAT_EQ(k.twips.width(), tpp * k.platz.width());
            if (!name.startsWith("Überschrift") || b.spiel > 0) {
                EXPECT_FLOAT_EQ(k.twips.height(), tpp * k.platz.height());
            }
        }
    }
}

TEST_F(Start, KleinereBildschirmeZeigenDieSeiteVerkleinertAufGanzePixelAbgerundet) {
    const Bild entwurf = wieErzeugt();
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        const double anteilX = b.breite / 1280.0, anteilY = b.hoehe / 1024.0;
        // Scaled and snapped down to whole pixels, each of left, top, width, height on its
        // own; the design screen keeps every child as created.
        auto gerastert = [&](double twips, double anteil) {
            return b.breite == 1280 ? twips : 15 * std::floor(twips * anteil / 15);
        };
        const Bild bild = test::bild(*container);
        ASSERT_EQ(bild.size(), entwurf.size());
        for (const auto& [name, k] : bild) {
            SCOPED_TRACE(name.toStdString());
            const QRectF& e = entwurf.at(name).twips;
            if (name == "Header" || name == "Fußzeile") {
                // The bars get the scaled size exactly, unsnapped.
                EXPECT_FLOAT_EQ(k.twips.x(), e.x() * anteilX);
                EXPECT_FLOAT_EQ(k.twips.y(), e.y() * anteilY);
                EXPECT_FLOAT_EQ(k.twips.width(), e.width() * anteilX);
                EXPECT_FLOAT_EQ(k.twips.height(), e.height() * anteilY);
                continue;
            }
            // The horizontal divider's left end follows the vertical divider instead.
            if (name != "Feld_2") {
                EXPECT_FLOAT_EQ(k.twips.x(), gerastert(e.x(), anteilX));
            }
            EXPECT_FLOAT_EQ(k.twips.y(), gerastert(e.y(), anteilY));
            EXPECT_FLOAT_EQ(k.twips.width(), gerastert(e.width(), anteilX));
            EXPECT_FLOAT_EQ(k.twips.height(), gerastert(e.height(), anteilY));
        }
    }
}

// The input panels: a user taps a row and the panel opens over the other column, whole on the
// page, just below the headings.
class Eingabefelder : public Bedienung {};

TEST_F(Eingabefelder, OeffnenUeberDerAnderenSpalteGanzAufDerSeite) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        beenden();
        zeigen(b.breite);
        const int mitte = b.breite / 2;
        const QRect ueber = platz(*container, "Überschrift1"), fuss = platz(*container, "Fußzeile");
        auto erwarteGanzSichtbar = [&](const QWidget& feld) {
            ASSERT_TRUE(feld.isVisible());
            const QRect r = feld.geometry();
            EXPECT_NEAR(r.y(), unten(ueber), b.spiel);
            EXPECT_GE(r.x(), 0);
            EXPECT_LE(rechts(r), b.breite);
            EXPECT_LE(unten(r), fuss.y());
            EXPECT_EQ(feld.parentWidget(), container.get());
        };
        // A time row opens the panel over the right half, a counter row over the left one.
        tap(5);
        erwarteGanzSichtbar(maske());
        EXPECT_EQ(maske().x(), mitte);
        QTest::keyClick(&maske(), Qt::Key_Escape);
        ASSERT_FALSE(maske().isVisible());
        tap(22);
        erwarteGanzSichtbar(maske());
        EXPECT_EQ(rechts(maske().geometry()), mitte);
        QTest::keyClick(&maske(), Qt::Key_Escape);
        ASSERT_FALSE(maske().isVisible());

        taste(Qt::Key_F4);  // limits mode
        tap(5);
        erwarteGanzSichtbar(ini());
        EXPECT_EQ(ini().x(), mitte);
        QTest::mouseClick(ini().findChild<QToolButton*>("IniESC"), Qt::LeftButton);
        ASSERT_FALSE(ini().isVisible());
        tap(22);
        erwarteGanzSichtbar(ini());
        EXPECT_NEAR(rechts(ini().geometry()), mitte, b.spiel) << "set in twips, not snapped";
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, LangzeitformateVerengenDasFeldUndVerschiebenDieEinheit) {
    panel.panelIni(1024);
    panel.schreiben(
        "Parameter/Program.ini",
        "[Machine1]\nZykloraFormat3=2\nZykloraFormat5=3\nZykloraFormat7=7\nZykloraFormat8=0\n"
        "[Machine2]\nZykloraFormat1=3\n");
    starten();
    const std::array<int16_t, 16> erwartet = {1, 1, 2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Wert formate = zustand("ZeilenFormat");
    for (std::size_t i = 0; i < erwartet.size(); ++i)
        EXPECT_EQ(formate.element(i).alsInteger(), erwartet[i]) << "row " << i + 1;
    const plattform::Steuerelement &feld1 = element("Sollwert_2"), &einheit1 = element("Einheit_2");
    for (int zeile : {3, 5}) {
        SCOPED_TRACE(zeile);
        const auto& feld = element<plattform::VWSVarIn>(zeilenname("Sollwert", zeile));
        const auto& einheit = element(zeilenname("Einheit", zeile));
        EXPECT_FLOAT_EQ(feld.Width(), 945 * 0.8f);
        EXPECT_FLOAT_EQ(einheit.Left(), einheit1.Left() - 825 * 0.8f);
        EXPECT_FLOAT_EQ(einheit.Width(), einheit1.Width() + 825 * 0.8f);
        EXPECT_DOUBLE_EQ(feld.anzeigeFaktor(), 1.0) << "the page converts long times itself";
        // On the screen: the narrower field meets its wider unit, which ends where the others do.
        EXPECT_EQ(rechts(platz(zeilenname("Sollwert", zeile))),
                  platz(zeilenname("Einheit", zeile)).x());
        EXPECT_EQ(rechts(platz(zeilenname("Einheit", zeile))), rechts(platz("Einheit_2")));
    }
    for (int zeile : {7, 8}) {
        SCOPED_TRACE(zeile);
        const auto& feld = element<plattform::VWSVarIn>(zeilenname("Sollwert", zeile));
        EXPECT_FLOAT_EQ(feld.Width(), feld1.Width());
        EXPECT_FLOAT_EQ(element(zeilenname("Einheit", zeile)).Left(), einheit1.Left());
        EXPECT_DOUBLE_EQ(feld.anzeigeFaktor(), 1000.0);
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
        EXPECT_EQ(zustand("Mit3DD").alsBoolean(), sichtbar);
        for (const char* name : {"Beschriftung_35", "DDBeschriftung_36", "Sollwert_35",
                                 "Istwert_36", "Einheit_35", "DDEinheit_36"}) {
            EXPECT_EQ(kind(name).isVisibleTo(container.get()), sichtbar) << name;
            EXPECT_EQ(element(name).Visible(), sichtbar) << name;
        }
        for (const char* name : {"Sollwert_31", "Sollwert_33", "Istwert_34"})
            EXPECT_TRUE(kind(name).isVisibleTo(container.get())) << name;
        EXPECT_TRUE(plattform->protokoll().meldungen().empty())
            << "a missing entry is not reported";
    }
}

TEST_F(Start, OhneProgrammIniHabenAlleZeilenFormatEins) {
    starten();
    const Wert formate = zustand("ZeilenFormat");
    ASSERT_EQ(formate.anzahl(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(formate.element(i).alsInteger(), 1) << i + 1;
    EXPECT_FALSE(zustand("Mit3DD").alsBoolean());
    EXPECT_TRUE(berichte().empty());
    EXPECT_TRUE(plattform->protokoll().meldungen().empty());
}

TEST_F(Start, DieBezeichnungBildetWaechterUndUeberschriften) {
    panel.panelIni(1280, "CurrentMachine=2\nStartLevel=3\nInputPermitted=false");
    starten();
    EXPECT_EQ(zustand("Maschine").alsInteger(), 2);
    EXPECT_EQ(zustand("MaschinenBez").alsString(), "AB");
    EXPECT_EQ(zustand("OCXName").alsString(), "Zyklora");
    EXPECT_EQ(zustand("PasswortStufe").alsInteger(), 3);
    EXPECT_EQ(zustand("EingabeErlaubt").alsInteger(), 0);
    EXPECT_EQ(element<plattform::VWSVarServer>("DDZahlEmpfang_2").variable(),
              "Ch1.AB_T_zeiten<.mAB_ddzaehler_2>");
    EXPECT_EQ(element<plattform::VWSVarServer>("DDZahlEmpfang_4").variable(),
              "Ch1.AB_T_zeiten<.mAB_ddzaehler_4>");
    EXPECT_EQ(element<plattform::VWSVarServer>("DDZahlEmpfang_6").variable(),
              "Ch1.AB_T_zeiten<.mAB_ddzaehler_6>");
    EXPECT_EQ(element<plattform::VWSIndex>("Überschrift1").textSchluessel(), "@Zyklora.AB.0");
    EXPECT_EQ(element<plattform::VWSIndex>("Überschrift2").textSchluessel(), "@Zyklora.AB.1");
    EXPECT_EQ(plattform->laufzeit().lesen("Ch-1.intern<.ocxname>"), Wert("Zyklora"));
    // The panels start shut, on the screen and as the page's controls.
    for (const char* name : {"Eingabemaske", "IniEingabe"}) {
        EXPECT_FALSE(kind(name).isVisibleTo(container.get())) << name;
        EXPECT_FALSE(element(name).Visible()) << name;
    }
    EXPECT_FALSE(element<plattform::Eingabemaske>("Eingabemaske").MaskeAktiv());
    EXPECT_FALSE(element<plattform::IniEingabe>("IniEingabe").IniAktiv());
    EXPECT_EQ(zustand("TastenFarbe").element(10).alsLong(), 0xC0C0C0);
}

TEST_F(Start, EineLeereBezeichnungWirdNichtAbgewiesen) {
    panel.schreiben("Parameter/Panel.ini", "[Panel]\nMachines=1\n[Machines]\nDesignation1=\n");
    starten();
    EXPECT_EQ(zustand("MaschinenBez").alsString(), "");
    EXPECT_EQ(element<plattform::VWSVarServer>("DDZahlEmpfang_2").variable(),
              "Ch1._T_zeiten<.m_ddzaehler_2>");
    EXPECT_EQ(element<plattform::VWSIndex>("Überschrift1").textSchluessel(), "@Zyklora..0");
}

TEST_F(Start, EinFehlgeschlagenerLesezugriffWirdGemeldetUndDerStartGehtWeiter) {
    neuStarten(1024);
    const Bild gesund = bild(*container);
    beenden();
    plattform = std::make_unique<TestPlattform>(panel);
    plattform->variablen().unbekannt = {"Ch-1.intern<.aktuelle_maschine>",
                                        "Ch-1.intern<.passwort>"};
    starten();
    EXPECT_EQ(zustand("Maschine").alsInteger(), 0) << "the field keeps its start value";
    EXPECT_EQ(zustand("PasswortStufe").alsInteger(), 0);
    // Machine 0 has no designation: its read fails too, and the designation stays empty.
    EXPECT_EQ(zustand("MaschinenBez").alsString(), "");
    EXPECT_EQ(berichte(),
              (std::vector<std::string>{"UserControl_Initialize:5", "UserControl_Initialize:5",
                                        "UserControl_Initialize:5"}));
    EXPECT_EQ(container->size(), QSize(1024, 768)) << "scaling ran all the same";
    erwarteGleichesBild(bild(*container), gesund);
}

TEST_F(Start, EinWertDerNichtPasstBehaeltDenAltenWert) {
    plattform = std::make_unique<TestPlattform>(panel);
    int16_t status = 0;
    plattform->laufzeit().schreiben("Ch-1.intern<.aktuelle_maschine>", Wert("second"), status);
    starten();
    EXPECT_EQ(zustand("Maschine").alsInteger(), 0);
    ASSERT_FALSE(berichte().empty());
    EXPECT_EQ(berichte()[0], "UserControl_Initialize:13");
}

TEST_F(Start, EinSteuerelementOhneSchriftWirdGemeldetUndTrotzdemPlatziert) {
    neuStarten(1024);
    const Bild gesund = bild(*container);
    beenden();
    auto stoerbar = std::make_unique<StoerbarerContainer>();
    stoerbar->ohneSchrift = {"Beschriftung_1"};
    starten(std::move(stoerbar));
    // Placed like on a sound page; every other control is scaled normally.
    erwarteGleichesBild(bild(*container), gesund, "Beschriftung_1");
    EXPECT_EQ(schrift("Sollwert_1"), 11);
    // Reading the size, and reading it again to scale it, both fail.
    EXPECT_EQ(berichte(), (std::vector<std::string>{"PosObjekt:438", "PosObjekt:438"}));
}

// Left and right swapped, centred stays centred.
Qt::Alignment gespiegelt(Qt::Alignment a) {
    if (a == Qt::AlignLeft) return Qt::AlignRight;
    if (a == Qt::AlignRight) return Qt::AlignLeft;
    return a;
}

TEST_F(Start, RechtsNachLinksSpiegeltDieSprachtexteAberNichtDieSeite) {
    for (const Bildschirm& b : bildschirme) {
        SCOPED_TRACE(b.breite);
        neuStarten(b.breite);
        const Bild linksNachRechts = bild(*container);
        neuStarten(b.breite, "Language=ar");
        EXPECT_TRUE(MGlobal::Arabisch);
        const Bild gespiegelteSeite = bild(*container);
        // Nothing moves and no font changes: the times stay on the left, each caption left of
        // its field.
        erwarteGleichesBild(gespiegelteSeite, linksNachRechts);
        EXPECT_EQ(container->layoutDirection(), Qt::LeftToRight);
        for (const auto& [name, k] : gespiegelteSeite) {
            SCOPED_TRACE(name.toStdString());
            const Kindbild& vorher = linksNachRechts.at(name);
            if (dynamic_cast<const plattform::VWSIndex*>(&kind(name))) {
                // Every language text runs right to left, from the other side of its box.
                EXPECT_EQ(k.richtung, Qt::RightToLeft);
                EXPECT_EQ(k.ausrichtung, gespiegelt(vorher.ausrichtung));
            } else {
                // Numbers, the bars, the dividers and the panels are not mirrored.
                EXPECT_EQ(k.richtung, Qt::LeftToRight);
                EXPECT_EQ(k.ausrichtung, vorher.ausrichtung);
            }
        }
        EXPECT_EQ(gespiegelteSeite.at("Beschriftung_1").ausrichtung, Qt::AlignRight);
        EXPECT_EQ(gespiegelteSeite.at("Überschrift1").ausrichtung, Qt::AlignHCenter);
        EXPECT_EQ(gespiegelteSeite.at("Sollwert_1").ausrichtung, Qt::AlignRight);
        EXPECT_EQ(element("Beschriftung_1").eigenschaft("Alignment").alsInteger(), 3);
        EXPECT_EQ(element("Überschrift1").eigenschaft("Alignment").alsInteger(), 5);
        EXPECT_EQ(element("DDEinheit_36").eigenschaft("Alignment").alsInteger(), 3)
            << "hidden labels too";
        EXPECT_TRUE(berichte().empty());
    }
}

TEST_F(Start, PosObjektSpiegeltNichtWennEsVerbotenIstUndAendertDieSchriftNurMitMinusEins) {
    panel.panelIni(1024, "Language=ar");
    starten();
    auto& label = element<plattform::VWSIndex>("Beschriftung_2");
    label.setzeEigenschaft("Alignment", Wert(int16_t{1}));
    label.setzeEigenschaft("Font.Size", Wert(18.0f));
    const float hoehe = label.Height();
    PosObjekt(label, 0, 0, 0, 0, 1, 8, 1280, 15, 15, 0);
    EXPECT_FLOAT_EQ(label.eigenschaft("Font.Size").alsSingle(), 18) << "1 is not True";
    EXPECT_EQ(label.eigenschaft("Alignment").alsInteger(), 1);
    EXPECT_FLOAT_EQ(label.Height(), 15 * std::floor(hoehe * 0.75f / 15))
        << "geometry is scaled again";
    PosObjekt(label, 0, 0, 0, 0, -1, 8, 1280, 15, 15, 1);
    EXPECT_FLOAT_EQ(label.eigenschaft("Font.Size").alsSingle(), 13);
    EXPECT_EQ(label.eigenschaft("Alignment").alsInteger(), 1) << "mirroring forbidden";
    label.setzeEigenschaft("Font.Size", Wert(9.0f));
    PosObjekt(label, 0, 0, 0, 0, -1, 8, 1280, 15, 15, 0);
    EXPECT_FLOAT_EQ(label.eigenschaft("Font.Size").alsSingle(), 8)
        << "never below the smallest size";
    EXPECT_EQ(label.eigenschaft("Alignment").alsInteger(), 4);
    PosObjekt(label, 0, 0, 0, 0, -1, 8, 1280, 15, 15, 0);
    EXPECT_EQ(label.eigenschaft("Alignment").alsInteger(), 4) << "a mirrored label stays so";
    EXPECT_TRUE(berichte().empty());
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
