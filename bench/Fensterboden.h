#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace zyklora::bench {

/// The page's size on a panel of resolution 1024 (1024 × 768 pixels).
inline constexpr QSize Seitengroesse1024{1024, 768};

/// The floor under the page's paints: a bare window of plain labels, nothing of the panel.
class Fensterboden : public QWidget {
  public:
    /// A window of `groesse` with a label at each of `orte`, in `schrift`.
    Fensterboden(QSize groesse, const std::vector<QRect>& orte, const QFont& schrift = QFont());

    /// `anzahl` places in rows and columns that fill `groesse`, as a page's grid of fields.
    static std::vector<QRect> raster(QSize groesse, int anzahl);
    /// Gives every label a text that belongs to `runde`, so each one changes.
    void texteSetzen(int runde);
    const std::vector<QLabel*>& labels() const { return labels_; }
    /// The labels as widgets, for a paint counter.
    std::vector<QWidget*> widgets() const { return {labels_.begin(), labels_.end()}; }

  private:
    std::vector<QLabel*> labels_;
};

}  // namespace zyklora::bench
