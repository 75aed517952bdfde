#pragma once

#include <QJsonArray>
#include <QWidget>
#include <vector>

#include "platform/Seitencontainer.h"
#include "platform/qt/QtZeichenflaeche.h"

namespace zyklora::plattform {

class QtElementBasis;

/// The page's surface on a Qt panel: the widget the page's children live on, sized in twips.
class QtSeitenContainer : public QWidget, public Seitencontainer {
    Q_OBJECT

  public:
    explicit QtSeitenContainer(QWidget* eltern = nullptr);
    ~QtSeitenContainer() override;

    VWSIndex* erzeugeVWSIndex(const Entwurf& entwurf) override;
    VWSVarIn* erzeugeVWSVarIn(const Entwurf& entwurf) override;
    VWSVarServer* erzeugeVWSVarServer(const Entwurf& entwurf) override;
    VWSLangSelect* erzeugeVWSLangSelect(const Entwurf& entwurf) override;
    Label* erzeugeLabel(const Entwurf& entwurf) override;
    Fußzeile* erzeugeFußzeile(const Entwurf& entwurf) override;
    Eingabemaske* erzeugeEingabemaske(const Entwurf& entwurf) override;
    IniEingabe* erzeugeIniEingabe(const Entwurf& entwurf) override;
    Header* erzeugeHeader(const Entwurf& entwurf) override;
    Feld* erzeugeFeld(const Entwurf& entwurf) override;

    float twipsProPixelX() const override { return tppX_; }
    float twipsProPixelY() const override { return tppY_; }
    float Width() const override { return breite_; }
    void setWidth(float twips) override;
    float Height() const override { return hoehe_; }
    void setHeight(float twips) override;
    void beiResize(std::function<void()> handler) override { resize_ = std::move(handler); }
    Zeichenflaeche& flaeche() override { return flaeche_; }
    /// The drawing surface with its persistent image, for looking at what the page drew.
    const QtZeichenflaeche& zeichnung() const { return flaeche_; }
    /// Paints what the page shows behind its children in `bereich` (page coordinates): its
    /// colour, its picture and its kept drawing.
    void hintergrundMalen(QPainter& maler, const QRect& bereich) const;

    /// Every child in the order it was created, with its state.
    QJsonArray zustand() const;
    /// Number of children created.
    std::size_t anzahlKinder() const { return kinder_.size(); }

    /// Twips per pixel of the screen this widget would show on (1440 / logical DPI).
    static float twipsProPixel(Qt::Orientation richtung);

  protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    /// Keeps a created child for the state listing; returns it.
    template <class T>
    T* merken(T* kind) {
        kinder_.push_back(kind);
        return kind;
    }

  private:
    void groesseAnwenden();

    float tppX_, tppY_;
    float breite_ = 0, hoehe_ = 0;
    bool inAnpassung_ = false;
    std::function<void()> resize_;
    std::vector<QtElementBasis*> kinder_;
    QtZeichenflaeche flaeche_;
};

}  // namespace zyklora::plattform
