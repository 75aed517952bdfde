#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtSeitenContainer.h"
#include "platform/qt/QtZeichenflaeche.h"
#include "tests/fixtures/TestPlattform.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;
using test::TestPlattform;

Entwurf fussEntwurf() {
    Entwurf e;
    e.name = "Fußzeile";
    e.index = -1;
    e.left = 0;
    e.top = 13740;
    e.width = 19200;
    e.height = 1620;
    e.schriftgroesse = 0;
    return e;
}

class Malen : public ::testing::Test {
  protected:
    static bool vorbereiten(const Testpanel& p) {
        p.panelIni();
        p.schreiben("Texte/de.txt",
                    "@Zyklora.X7.0=Zeiten\n1101=Info\n1102=Laden && Speichern\n"
                    "1103=Eine sehr lange Beschriftung\n");
        return true;
    }
    QImage schirm() { return container.screen()->grabWindow(container.winId()).toImage(); }
    QRgb schirmPixel(QWidget* w, QPoint p) {
        return schirm().pixel(w->mapTo(&container, p));
    }

    Testpanel panel;
    bool vorbereitet = vorbereiten(panel);
    std::unique_ptr<TestPlattform> plattform = std::make_unique<TestPlattform>(panel);
    QtSeitenContainer container;
};

// A key whose colour changed is painted before its look is taken over, in part (its corner)
// or into a pixmap by grab(): the whole key on the screen still shows the new colour after.
TEST_F(Malen, EineTasteZeigtIhreNeueFarbeGanzAuchWennSieVorherSchonGemaltWurde) {
    container.resize(1280, 1024);
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(fussEntwurf()));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    auto* k = fuss->findChild<QToolButton*>("Taste5");
    const QPoint mitte = k->rect().center();
    const std::pair<const char*, std::function<void()>> vorher[] = {
        {"a corner painted", [&] { k->repaint(QRect(0, 0, 6, 6)); }},
        {"grabbed", [&] { k->grab(); }},
    };
    for (const auto& [fall, malen] : vorher) {
        SCOPED_TRACE(fall);
        fuss->setTasteHintergrund(5, 0x00FF00);
        QTest::qWait(50);
        ASSERT_EQ(schirmPixel(k, mitte), qRgb(0, 255, 0));
        fuss->setTasteHintergrund(5, 0x0000FF);  // red
        malen();
        QTest::qWait(50);
        EXPECT_EQ(schirmPixel(k, mitte), qRgb(255, 0, 0)) << "the key's middle on the screen";
    }
    // Switched off without a change of colour: the screen shows it too.
    fuss->setTasteTextNr(5, 1101);
    fuss->setTasteFreigabe(5, true);
    QTest::qWait(50);
    const QImage frei = schirm().copy(k->geometry().translated(fuss->pos()));
    fuss->setTasteFreigabe(5, false);
    QTest::qWait(50);
    EXPECT_NE(schirm().copy(k->geometry().translated(fuss->pos())), frei);
}

// A key destroyed while its check is queued: the posted call goes with it (run under ASan).
TEST_F(Malen, EineZerstoerteTasteMitGeplanterPruefungStoertNicht) {
    auto seite = std::make_unique<QtSeitenContainer>();
    auto* fuss = dynamic_cast<QtFusszeile*>(seite->erzeugeFußzeile(fussEntwurf()));
    seite->show();
    QPointer<QToolButton> k = fuss->findChild<QToolButton*>("Taste3");
    fuss->setTasteFreigabe(3, true);
    fuss->setTasteHintergrund(3, 0x0000FF);
    seite.reset();
    QTest::qWait(20);
    EXPECT_TRUE(k.isNull());
}

// Picture and label land where a plain tool button of the same size, picture and text puts
// them (mnemonics, elision and all).
struct Kasten {
    QRect text, bild;
};
Kasten vermessen(const QImage& b) {
    Kasten k;
    for (int y = 3; y < b.height() - 3; ++y)
        for (int x = 3; x < b.width() - 3; ++x) {
            const QRgb p = b.pixel(x, y);
            if (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60)
                k.bild |= QRect(x, y, 1, 1);
            else if (qGray(p) < 90)
                k.text |= QRect(x, y, 1, 1);
        }
    return k;
}

TEST_F(Malen, BildUndTextLiegenWieAufJederWerkzeugtaste) {
    QImage blau(64, 64, QImage::Format_RGB32);
    blau.fill(Qt::blue);
    std::filesystem::create_directories(panel.pfad("Standard"));
    ASSERT_TRUE(blau.save(QString::fromStdString(panel.pfad("Standard/b.png"))));
    container.resize(1280, 1024);
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(fussEntwurf()));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    struct Fall {
        const char* name;
        int taste, textNr;
        const char* bild;
    };
    const Fall faelle[] = {{"Bild und Text", 1, 1101, "Standard\\b.png"},
                           {"nur Text", 2, 1101, ""},
                           {"Text mit &&", 3, 1102, ""},
                           {"langer Text", 4, 1103, "Standard\\b.png"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fuss->setTasteTextNr(f.taste, f.textNr);
        fuss->setTasteBild(f.taste, f.bild);
        fuss->setTasteFreigabe(f.taste, true);
        QTest::qWait(20);
        auto* neu = fuss->findChild<QToolButton*>(QString("Taste%1").arg(f.taste));
        QToolButton alt(&container);
        alt.setFocusPolicy(Qt::NoFocus);
        alt.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        alt.setGeometry(QRect(QPoint(0, 0), neu->size()));
        alt.setIconSize(neu->iconSize());
        alt.setIcon(neu->icon());
        alt.setText(neu->text());
        alt.setStyleSheet("QToolButton { background-color: #c0c0c0; }");
        alt.show();
        const QImage a = alt.grab().toImage(), n = neu->grab().toImage();
        const Kasten ka = vermessen(a), kn = vermessen(n);
        EXPECT_LE(std::abs(ka.text.center().y() - kn.text.center().y()), 2) << "text row";
        EXPECT_LE(std::abs(ka.text.width() - kn.text.width()), 3) << "text width";
        EXPECT_LE(std::abs(ka.bild.center().y() - kn.bild.center().y()), 2) << "picture row";
    }
}

// The kept drawing: a stroke drawn again over one that crossed it must show on the screen.
TEST_F(Malen, EinWiederholterStrichUeberEinemKreuzendenZeigtSichAufDemSchirm) {
    container.resize(200, 200);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    const float tx = container.twipsProPixelX(), ty = container.twipsProPixelY();
    Zeichenflaeche& f = container.flaeche();
    f.setAutoRedraw(true);
    f.Line(0, 100 * ty, 200 * tx, 100 * ty, 0x0000FF);  // red across
    f.Line(100 * tx, 0, 100 * tx, 200 * ty, 0xFF0000);  // blue down, over the red
    QTest::qWait(50);
    ASSERT_EQ(schirm().pixel(100, 100), qRgb(0, 0, 255));
    f.Line(0, 100 * ty, 200 * tx, 100 * ty, 0x0000FF);  // red again, over the blue
    QTest::qWait(50);
    EXPECT_EQ(container.zeichnung().bild().pixel(100, 100), qRgb(255, 0, 0)) << "kept";
    EXPECT_EQ(schirm().pixel(100, 100), qRgb(255, 0, 0)) << "on the screen";
}

// A partial paint replays the strokes whose bounds reach into it: every pixel a stroke
// touches must be within those bounds, for every width, style, form and direction.
TEST(MalenStrich, JederPixelEinesStrichsLiegtInSeinemUmriss) {
    QWidget seite;
    seite.resize(120, 120);
    const QLine linien[] = {{20, 20, 90, 20}, {90, 20, 20, 20}, {20, 20, 20, 90},
                            {20, 90, 20, 20}, {20, 20, 90, 60}, {90, 60, 20, 20},
                            {90, 20, 20, 90}, {20, 90, 90, 20}, {50, 50, 50, 50},
                            {50, 50, 51, 50}, {50, 50, 50, 51}};
    int fehlend = 0, geprueft = 0;
    for (int breite : {1, 2, 3, 4, 5, 6, 7, 8, 11})
        for (int stil : {0, 1, 2})
            for (bool kasten : {false, true})
                for (const QLine& l : linien) {
                    QtZeichenflaeche f(seite, 1, 1);
                    f.setAutoRedraw(true);
                    f.setDrawWidth(static_cast<int16_t>(breite));
                    f.setDrawStyle(static_cast<int16_t>(stil));
                    if (kasten)
                        f.Box(l.x1(), l.y1(), l.x2(), l.y2(), 0);
                    else
                        f.Line(l.x1(), l.y1(), l.x2(), l.y2(), 0);
                    const QImage ganz = f.bild();
                    for (int y = 0; y < ganz.height(); ++y)
                        for (int x = 0; x < ganz.width(); ++x) {
                            if (qAlpha(ganz.pixel(x, y)) == 0) continue;
                            ++geprueft;
                            QImage teil(ganz.size(), QImage::Format_ARGB32_Premultiplied);
                            teil.fill(Qt::transparent);
                            QPainter m(&teil);
                            const QRect punkt(x, y, 1, 1);
                            m.setClipRect(punkt);
                            f.malen(m, punkt);
                            m.end();
                            if (teil.pixel(x, y) != ganz.pixel(x, y)) {
                                if (fehlend < 10)
                                    ADD_FAILURE() << "width " << breite << " style " << stil
                                                  << (kasten ? " box " : " line ") << l.x1()
                                                  << "," << l.y1() << "-" << l.x2() << ","
                                                  << l.y2() << " pixel " << x << "," << y;
                                ++fehlend;
                            }
                        }
                }
    EXPECT_GT(geprueft, 10000);
    EXPECT_EQ(fehlend, 0);
}

}  // namespace
}  // namespace zyklora::plattform

namespace zyklora::plattform {
namespace {
// A disabled key (the page paints switched-off keys light grey) keeps a readable label.
TEST_F(Malen, EineGesperrteTasteZeigtIhreBeschriftungLesbar) {
    container.resize(1280, 1024);
    auto* fuss = dynamic_cast<QtFusszeile*>(container.erzeugeFußzeile(fussEntwurf()));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    fuss->setTasteTextNr(7, 1101);
    fuss->setTasteHintergrund(7, 0xC0C0C0);
    QTest::qWait(20);
    auto* neu = fuss->findChild<QToolButton*>("Taste7");
    QToolButton alt(&container);
    alt.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    alt.setGeometry(QRect(QPoint(0, 0), neu->size()));
    alt.setText(neu->text());
    alt.setEnabled(false);
    alt.setStyleSheet("QToolButton { background-color: #c0c0c0; }");
    alt.show();
    auto kontrast = [](const QImage& b) {
        // The largest grey difference between two pixels of one row, over the inner rows.
        int best = 0;
        for (int y = 6; y < b.height() - 6; ++y) {
            int lo = 255, hi = 0;
            for (int x = 6; x < b.width() - 6; ++x) {
                lo = std::min(lo, qGray(b.pixel(x, y)));
                hi = std::max(hi, qGray(b.pixel(x, y)));
            }
            best = std::max(best, hi - lo);
        }
        return best;
    };
    const int a = kontrast(alt.grab().toImage()), n = kontrast(neu->grab().toImage());
    EXPECT_GE(n, 15) << "the label of a switched-off key (the old key: " << a << ")";
}
// A caption painted again from its kept picture looks as painted anew, in either direction and
// enabled or not; a changed text or colour is painted anew at once.
TEST_F(Malen, EineBeschriftungAusIhremBildSiehtAusWieNeuGemalt) {
    container.resize(400, 200);
    Entwurf e = fussEntwurf();
    e.name = "Beschriftung";
    e.index = 1;
    e.left = 150;
    e.top = 150;
    e.width = 4500;
    e.height = 540;
    e.schriftgroesse = 15.75f;
    e.text = "Vorwärmen";
    auto* label = dynamic_cast<QLabel*>(container.erzeugeLabel(e));
    ASSERT_NE(label, nullptr);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    struct Fall {
        const char* name;
        QString text;
        bool frei;
        Qt::Alignment ausrichtung;
    };
    const Fall faelle[] = {
        {"left to right", "Vorwärmen", true, Qt::AlignLeft | Qt::AlignVCenter},
        {"right aligned", "Charge Ist", true, Qt::AlignRight | Qt::AlignVCenter},
        {"disabled", "Trocknen", false, Qt::AlignLeft | Qt::AlignVCenter},
        {"right to left", QString::fromUtf8("قطعة"), true, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        label->setText(f.text);
        label->setEnabled(f.frei);
        label->setAlignment(f.ausrichtung);
        const QImage neu = label->grab().toImage();      // painted anew: the look changed
        const QImage ausBild = label->grab().toImage();  // the same look: from its picture
        ASSERT_EQ(neu.size(), ausBild.size());
        // Text blended through a picture may round a channel of an edge pixel otherwise.
        int anders = 0, text = 0;
        for (int y = 0; y < neu.height(); ++y)
            for (int x = 0; x < neu.width(); ++x) {
                const QRgb a = neu.pixel(x, y), b = ausBild.pixel(x, y);
                anders += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                          std::abs(qBlue(a) - qBlue(b)) > 2;
                text += a != neu.pixel(0, 0);
            }
        EXPECT_GT(text, 20) << "the text is there";
        EXPECT_EQ(anders, 0);
    }
    // A new colour shows at once.
    label->setEnabled(true);
    label->grab();
    label->grab();
    QPalette rot = label->palette();
    rot.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(rot);
    const QImage b = label->grab().toImage();
    int roteTextpunkte = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            roteTextpunkte += qRed(b.pixel(x, y)) > 200 && qGreen(b.pixel(x, y)) < 80;
    EXPECT_GT(roteTextpunkte, 10);
}

// A line drawn without AutoRedraw across an actual value shows under it as on the page beside
// it, though the value paints the page behind itself.
TEST_F(Malen, EinStrichOhneAutoRedrawZeigtSichAuchUnterEinemIstwert) {
    container.resize(400, 200);
    const float tx = container.twipsProPixelX(), ty = container.twipsProPixelY();
    Entwurf e = fussEntwurf();
    e.name = "Istwert";
    e.index = 1;
    e.left = 100 * tx;
    e.top = 50 * ty;
    e.width = 100 * tx;
    e.height = 40 * ty;
    e.schriftgroesse = 15.75f;
    e.text = "1";
    dynamic_cast<QLabel*>(container.erzeugeLabel(e))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    QTest::qWait(50);
    Zeichenflaeche& f = container.flaeche();
    f.setAutoRedraw(false);
    f.Line(0, 60 * ty, 400 * tx, 60 * ty, 0x0000FF);
    QTest::qWait(50);
    EXPECT_EQ(schirm().pixel(50, 60), qRgb(255, 0, 0)) << "on the page";
    EXPECT_EQ(schirm().pixel(110, 60), qRgb(255, 0, 0)) << "under the value";
}

}  // namespace
}  // namespace zyklora::plattform

