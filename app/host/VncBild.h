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
/// were painted, into the picture the receiver lends, at most once per `Abstand` so a flood of
/// changes costs no more than a steady picture rate.
class VncBild : public QObject {
    Q_OBJECT

  public:
    /// The receiver's picture of `groesse` to paint the changed parts into, holding everything
    /// else as last handed on; null while it has none free (then `weiter()` when it has).
    using Leinwand = std::function<QImage*(QSize groesse, const QRegion& geaendert)>;
    /// `geaendert` of the lent picture is painted.
    using Fertig = std::function<void(const QRegion& geaendert)>;
    static constexpr int AbstandMs = 15;

    VncBild(QWidget& fenster, Leinwand leinwand, Fertig fertig);
    ~VncBild() override;

    /// The open windows besides the panel, with where they lie on the picture, topmost last.
    std::vector<std::pair<QWidget*, QRect>> ueberlagerungen() const;
    /// Takes the whole picture anew at the next hand-over.
    void allesNeu();
    /// The receiver has a picture free again: what changed meanwhile is handed on.
    void weiter();

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void vormerken(const QRegion& teil);
    void abgeben();
    /// Copies `teil` (picture coordinates) of `quelle`, which lies at `lage` on the picture.
    void uebernehmen(QPainter& maler, QWidget& quelle, const QRect& lage, const QRegion& teil);

    QWidget& fenster_;
    Leinwand leinwand_;
    Fertig fertig_;
    QSize groesse_;
    QRegion schaden_;
    QTimer takt_;
    QElapsedTimer seitLetzter_;
    bool selbstMalen_ = false;  // paints caused by our own fallback rendering mark nothing
    std::vector<std::pair<QPointer<QWidget>, QRect>> gezeigt_;  // overlays as last drawn
};

}  // namespace zyklora::host
