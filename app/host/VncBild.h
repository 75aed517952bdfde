#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace zyklora::host {

/// The picture a remote viewer sees: the panel's window with every other open window of the
/// panel (message boxes, the error display) centred over it. Paints, shows, hides and
/// resizes mark the parts that changed; only those parts are taken from the windows, as they
/// were painted, and handed on, at most once per `Abstand` so a flood of changes costs no more
/// than a steady picture rate.
class VncBild : public QObject {
    Q_OBJECT

  public:
    using Weitergabe = std::function<void(const QImage& bild, const QRegion& geaendert)>;
    static constexpr int AbstandMs = 15;

    VncBild(QWidget& fenster, Weitergabe weitergabe);
    ~VncBild() override;

    /// The open windows besides the panel, with where they lie on the picture, topmost last.
    std::vector<std::pair<QWidget*, QRect>> ueberlagerungen() const;
    /// The picture as last handed on.
    const QImage& bild() const { return bild_; }
    /// Takes the whole picture anew at the next hand-over.
    void allesNeu();

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void vormerken(const QRegion& teil);
    void abgeben();
    /// Copies `teil` (picture coordinates) of `quelle`, which lies at `lage` on the picture.
    void uebernehmen(QPainter& maler, QWidget& quelle, const QRect& lage, const QRegion& teil);

    QWidget& fenster_;
    Weitergabe weitergabe_;
    QImage bild_;
    QRegion schaden_;
    QTimer takt_;
    QElapsedTimer seitLetzter_;
    bool selbstMalen_ = false;  // paints caused by our own fallback rendering mark nothing
    std::vector<std::pair<QPointer<QWidget>, QRect>> gezeigt_;  // overlays as last drawn
};

}  // namespace zyklora::host
