#pragma once

#include <QImage>
#include <QLine>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Zeichenflaeche.h"

namespace zyklora::plattform {

/// The drawing surface of a Qt page: what is drawn with AutoRedraw persists over the page's
/// background picture, painted by the page widget behind its children.
class QtZeichenflaeche : public Zeichenflaeche {
  public:
    QtZeichenflaeche(QWidget& seite, float tppX, float tppY);

    bool AutoRedraw() const override { return autoRedraw_; }
    void setAutoRedraw(bool an) override { autoRedraw_ = an; }
    void setPicture(std::shared_ptr<Bild> bild) override;
    bool hatPicture() const override { return !bild_.isNull(); }
    int16_t DrawWidth() const override { return breite_; }
    void setDrawWidth(int16_t pixel) override;
    int16_t DrawMode() const override { return modus_; }
    void setDrawMode(int16_t modus) override;
    int16_t DrawStyle() const override { return stil_; }
    void setDrawStyle(int16_t stil) override;
    void Line(float x1, float y1, float x2, float y2, int32_t farbe) override;
    void Box(float x1, float y1, float x2, float y2, int32_t farbe) override;

    /// Paints picture, persistent drawing and what was drawn without AutoRedraw (once), as far
    /// as they reach into `bereich`.
    void malen(QPainter& maler, const QRect& bereich);
    /// Paints what the page shows behind its children as far as it reaches into `bereich`:
    /// picture, persistent drawing, and what was drawn without AutoRedraw for its paint.
    void hinterKindernMalen(QPainter& maler, const QRect& bereich) const;
    /// The persistent drawing as an image of the page's size (transparent where nothing was
    /// drawn).
    const QImage& bild() const;
    /// How many strokes the persistent drawing holds.
    std::size_t striche() const { return bleibend_.size(); }

  private:
    enum class Form { Linie, Kasten };
    struct Strich {
        Form form;
        QLine linie;
        QPen stift;
        /// The pixels the stroke may touch.
        QRect umriss() const {
            const int rand = stift.width() / 2 + 1;
            const QPoint a = linie.p1(), b = linie.p2();
            return QRect(QPoint(std::min(a.x(), b.x()) - rand, std::min(a.y(), b.y()) - rand),
                         QPoint(std::max(a.x(), b.x()) + rand, std::max(a.y(), b.y()) + rand));
        }
        bool operator==(const Strich& b) const {
            return form == b.form && linie == b.linie && stift == b.stift;
        }
    };
    QPen stift(int32_t farbe) const;
    void zeichnen(const Strich& s);
    static void ausfuehren(QPainter& maler, const Strich& s);
    static Strich imBereich(const Strich& s, const QRect& bereich);
    void neuMalen(const QRect& bereich);
    QPoint punkt(float x, float y) const;

    QWidget& seite_;
    float tppX_, tppY_;
    bool autoRedraw_ = false;
    int16_t breite_ = 1, modus_ = 13, stil_ = 0;
    QImage bild_;
    std::vector<Strich> bleibend_;
    // The strokes as the page was last told to paint them, and whether a look at them is due.
    std::vector<Strich> gezeigt_;
    bool pruefungGeplant_ = false;
    // `bild()`'s image and the strokes it shows; never painted on the page.
    mutable QImage ebene_;
    mutable std::vector<Strich> gemalt_;
    std::vector<Strich> einmal_;
    bool einmalGeplant_ = false;
};

}  // namespace zyklora::plattform
