/*
 * Builds a fixed-size window of labels and renumbers them each round; the static grid helper can
 * supply their places.
 */
#include "bench/Fensterboden.h"

#include <cmath>

namespace zyklora::bench {

Fensterboden::Fensterboden(QSize groesse, const std::vector<QRect>& orte, const QFont& schrift) {
    setFixedSize(groesse);
    for (const QRect& ort : orte) {
        auto* label = new QLabel(this);
        label->setGeometry(ort);
        label->setFont(schrift);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels_.push_back(label);
    }
    texteSetzen(0);
}

std::vector<QRect> Fensterboden::raster(QSize groesse, int anzahl) {
    // Both counts round up: 10 places in 1024 × 768 give 4 columns and 3 rows of 256 × 256, each
    // place 254 × 254. `anzahl` must be at least 1, as both counts divide.
    const int spalten = static_cast<int>(std::ceil(std::sqrt(anzahl)));
    const int zeilen = (anzahl + spalten - 1) / spalten;
    const int breite = groesse.width() / spalten, hoehe = groesse.height() / zeilen;
    std::vector<QRect> orte;
    for (int i = 0; i < anzahl; ++i)
        orte.emplace_back((i % spalten) * breite, (i / spalten) * hoehe, breite - 2, hoehe - 2);
    return orte;
}

void Fensterboden::texteSetzen(int runde) {
    // Label 7 shows 3007 in round 3 and 4007 in round 4.
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(QString::number(runde * 1000 + static_cast<int>(i)));
}

}  // namespace zyklora::bench
