// Draws the demo panel folder's pictures: key pictures for 800, 1024 and 1280 pixels, level
// pictures, machine symbols, exit, OK and ESC, and the service background.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <iostream>

#include "demo/bilder/GifSchreiber.h"
#include "demo/bilder/WmfSchreiber.h"

namespace {

using zyklora::demo::GifSchreiber;
using zyklora::demo::WmfSchreiber;

// GifSchreiber keeps a palette entry for exactly this value. Any other grey would be rounded to
// the nearest colour levels and stand out against the key.
const QColor Grau(0xC0, 0xC0, 0xC0);
const QColor Dunkel(0x2B, 0x4A, 0x6F);

// The canvas is opaque: the GIFs carry no transparency, so the key's grey has to be painted into
// the picture itself.
QImage leinwand(int groesse) {
    QImage bild(groesse, groesse, QImage::Format_RGB32);
    bild.fill(Grau);
    return bild;
}

// Coordinates are fractions of the side s, multiplied before they are divided: for s = 37, s * 2 /
// 10 is 7, while s / 10 * 2 would give 6. The pen is kept at 1 or more because s / 30 is 0 for
// pictures below 30 pixels.
void tuer(QPainter& p, int s) {
    p.setPen(QPen(Qt::black, std::max(1, s / 30)));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(s * 2 / 10, s / 10, s * 4 / 10, s * 8 / 10);
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    QPolygon pfeil;
    // The arrow runs from the shaft at 55 % to the tip at 92 % of the width. Its corners lie in
    // pairs around the middle row, 42 and 58 for the shaft, 32 and 68 for the head.
    pfeil << QPoint(s * 55 / 100, s * 42 / 100) << QPoint(s * 75 / 100, s * 42 / 100)
          << QPoint(s * 75 / 100, s * 32 / 100) << QPoint(s * 92 / 100, s / 2)
          << QPoint(s * 75 / 100, s * 68 / 100) << QPoint(s * 75 / 100, s * 58 / 100)
          << QPoint(s * 55 / 100, s * 58 / 100);
    p.drawPolygon(pfeil);
}

void zahnrad(QPainter& p, int s) {
    p.setPen(QPen(Qt::black, std::max(1, s / 40)));
    p.setBrush(QColor(0x60, 0x60, 0x70));
    QPainterPath rad;
    const double m = s / 2.0, aussen = s * 0.45, innen = s * 0.33;
    // Sixteen points, 22.5 degrees apart, alternate between the outer and the inner radius and so
    // make eight teeth. With s = 64 the first lies at x = 32 + 28.8 = 60.8, y = 32.
    for (int i = 0; i < 16; ++i) {
        const double w = i * M_PI / 8;
        const double r = i % 2 == 0 ? aussen : innen;
        const QPointF pt(m + r * std::cos(w), m + r * std::sin(w));
        if (i == 0)
            rad.moveTo(pt);
        else
            rad.lineTo(pt);
    }
    rad.closeSubpath();
    // The circle is part of the same path. With the path's default odd-even filling it becomes a
    // hole that shows the canvas grey, not a disc on top.
    rad.addEllipse(QPointF(m, m), s * 0.12, s * 0.12);
    p.drawPath(rad);
}

void schluessel(QPainter& p, int s, int stufe) {
    p.setPen(QPen(Qt::black, std::max(1, s / 30)));
    p.setBrush(QColor(0xE0, 0xB0, 0x20));
    p.drawEllipse(QRect(s / 10, s / 4, s * 3 / 10, s * 3 / 10));
    p.drawRect(s * 38 / 100, s * 35 / 100, s * 4 / 10, s / 10);
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(s * 45 / 100);
    p.setFont(f);
    // Text is drawn with the pen, so the black outline pen has to be replaced before the digit is
    // drawn; the highest level, 5, is red.
    p.setPen(stufe == 5 ? QColor(0xB0, 0, 0) : Dunkel);
    p.drawText(QRect(s * 4 / 10, s * 45 / 100, s * 6 / 10, s * 55 / 100), Qt::AlignCenter,
               QString::number(stufe));
}

void maschine(QPainter& p, int s, const QString& bez) {
    p.setPen(QPen(Qt::black, std::max(1, s / 30)));
    p.setBrush(QColor(0x30, 0x80, 0xC0));
    p.drawRect(s / 10, s * 3 / 10, s * 8 / 10, s * 45 / 100);
    p.setBrush(Qt::black);
    // The wheels start at 72 % and the body ends at 75 %, so drawing them after the body lets them
    // overlap its lower edge.
    p.drawEllipse(QRect(s * 15 / 100, s * 72 / 100, s / 5, s / 5));
    p.drawEllipse(QRect(s * 65 / 100, s * 72 / 100, s / 5, s / 5));
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(s * 3 / 10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(s / 10, s * 3 / 10, s * 8 / 10, s * 45 / 100), Qt::AlignCenter, bez);
}

void symbol(QPainter& p, int s, const QString& zeichen, const QColor& farbe) {
    p.setPen(QPen(Qt::black, std::max(1, s / 30)));
    p.setBrush(farbe);
    p.drawEllipse(QRect(s / 10, s / 10, s * 8 / 10, s * 8 / 10));
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(s / 2);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text is centred in the whole canvas, whose middle is also the middle of the disc.
    p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, zeichen);
}

bool gif(const QDir& ziel, const QString& name, int groesse,
         const std::function<void(QPainter&, int)>& malen) {
    QImage bild = leinwand(groesse);
    {
        // The inner block ends the painter before the picture is read for writing; painting has to
        // be finished by then.
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        malen(p, groesse);
    }
    if (GifSchreiber::schreiben(bild, ziel.filePath(name))) return true;
    std::cerr << "zyklora-demobilder: " << ziel.filePath(name).toStdString()
              << " can not be written\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // This has to come before the application object, which loads the platform plugin. With
    // "offscreen" the program needs no display; a platform the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, because Qt takes its own options, such as
    // -platform, out of argc and argv.
    if (argc != 2) {
        std::cerr << "usage: zyklora-demobilder PANEL-FOLDER\n";
        return 2;
    }
    QDir ziel(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder exists. cd then moves ziel into it, so the file names
    // below are relative to Standard.
    if (!ziel.mkpath("Standard") || !ziel.cd("Standard")) {
        std::cerr << "zyklora-demobilder: " << argv[1] << "/Standard can not be made\n";
        return 1;
    }
    // &= does not short-circuit: a picture that fails does not stop the others, and the exit code
    // still becomes 1.
    bool gut = true;
    const std::pair<int, int> aufloesungen[] = {{800, 600}, {1024, 768}, {1280, 1024}};
    // Only the height decides the picture's side: 600 rows give 63.28 * 0.6, cut to 37; 768 give
    // 48 and 1024 give 64.
    for (auto [breite, hoehe] : aufloesungen) {
        // Pictures fill a good half of a footer key: 1620 twips of 1024 rows, scaled.
        const int s = static_cast<int>(108.0 * hoehe / 1024 * 0.6);
        const QString w = QString::number(breite);
        gut &= gif(ziel, "empty_" + w + ".gif", s, [](QPainter&, int) {});
        gut &= gif(ziel, "F_Exit_" + w + ".gif", s, tuer);
        gut &= gif(ziel, "F_engine_" + w + ".gif", s, zahnrad);
        for (int stufe = 0; stufe <= 5; ++stufe)
            gut &= gif(ziel, QString("pw%1_%2.gif").arg(stufe).arg(w), s,
                       [stufe](QPainter& p, int g) { schluessel(p, g, stufe); });
        for (const char* bez : {"X7", "AB"})
            gut &= gif(ziel, QString("Machinesymbol_%1_%2.gif").arg(bez, w), s,
                       [bez](QPainter& p, int g) { maschine(p, g, bez); });
        QImage hintergrund(breite, hoehe, QImage::Format_RGB32);
        {
            // The gradient covers the whole image, which is uninitialised until then. BMP keeps
            // its colours: in the GIF palette the red run from 216 to 176 would shrink to two
            // levels, 4 and 3.
            QPainter p(&hintergrund);
            QLinearGradient verlauf(0, 0, 0, hoehe);
            verlauf.setColorAt(0, QColor(0xD8, 0xE2, 0xEC));
            verlauf.setColorAt(1, QColor(0xB0, 0xC0, 0xD0));
            p.fillRect(hintergrund.rect(), verlauf);
        }
        gut &= hintergrund.save(ziel.filePath("service_" + w + ".bmp"), "BMP");
    }
    // The pictures the page INI names for keys 1, 2 and 10, one size for every resolution.
    gut &= gif(ziel, "F_info.gif", 64,
               [](QPainter& p, int g) { symbol(p, g, "i", QColor(0x20, 0x60, 0xC0)); });
    gut &= gif(ziel, "F_list.gif", 64,
               [](QPainter& p, int g) { symbol(p, g, "\u2261", QColor(0x40, 0x90, 0x40)); });
    gut &= gif(ziel, "F_save.gif", 64,
               [](QPainter& p, int g) { symbol(p, g, "\u2193", QColor(0x80, 0x50, 0xA0)); });

    // Records play back in the order they were added, so the disc comes first and the white tick
    // on top of it. Coordinates are units of the 64 by 64 window.
    WmfSchreiber ok(64, 64);
    ok.ellipse(QRect(4, 4, 56, 56), QColor(0x20, 0xA0, 0x40), Qt::black, 2);
    ok.polygon(QPolygon({QPoint(16, 34), QPoint(22, 28), QPoint(29, 36), QPoint(46, 18),
                         QPoint(52, 24), QPoint(29, 48)}),
               Qt::white, Qt::white, 1);
    gut &= ok.speichern(ziel.filePath("OK.wmf"));
    WmfSchreiber esc(64, 64);
    esc.ellipse(QRect(4, 4, 56, 56), QColor(0xD0, 0x30, 0x30), Qt::black, 2);
    // The cross is one outline of twelve points around the centre (32, 32), with its four inner
    // corners 4 units from it. Its record has 3 + 1 + 24 = 28 words.
    esc.polygon(QPolygon({QPoint(20, 16), QPoint(32, 28), QPoint(44, 16), QPoint(48, 20),
                          QPoint(36, 32), QPoint(48, 44), QPoint(44, 48), QPoint(32, 36),
                          QPoint(20, 48), QPoint(16, 44), QPoint(28, 32), QPoint(16, 20)}),
                Qt::white, Qt::white, 1);
    gut &= esc.speichern(ziel.filePath("ESC.wmf"));
    return gut ? 0 : 1;
}
