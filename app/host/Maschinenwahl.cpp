/*
 * Lays out one checkable key per label in a grid under the question, with ESC below it. A machine
 * key stores its number and accepts the dialog; ESC rejects it and leaves the number at 0, so
 * gewaehlt() alone tells the two apart.
 */
#include "app/host/Maschinenwahl.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/Bedienmass.h"
#include "platform/qt/QtSprachtext.h"

namespace zyklora::host {

namespace {

// Keys a row: a line of up to 99 machines stays on the screen.
constexpr int Spalten = 4;

}  // namespace

Maschinenwahl::Maschinenwahl(QWidget* eltern, const QString& frage,
                             const QStringList& maschinen, int aktuell)
    : QDialog(eltern) {
    setObjectName("Maschinenwahl");
    setWindowTitle("Zyklora");
    const plattform::Bedienmass mass = plattform::Bedienmass::aktuell();
    auto* spalte = new QVBoxLayout(this);
    auto* text = new QLabel(frage, this);
    text->setObjectName("Frage");
    spalte->addWidget(text);
    auto* raster = new QGridLayout;
    for (int i = 0; i < maschinen.size(); ++i) {
        auto* t = new QToolButton(this);
        t->setObjectName(QString("Maschine_%1").arg(i + 1));
        t->setText(maschinen[i]);
        t->setCheckable(true);
        // Machines count from 1 and i from 0; an `aktuell` outside the list marks no key.
        t->setChecked(i + 1 == aktuell);
        t->setFocusPolicy(Qt::NoFocus);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(t, &QToolButton::clicked, this, [this, i] {
            // Stored before accept(), whose signals may already lead a receiver to read
            // gewaehlt().
            gewaehlt_ = i + 1;
            accept();
        });
        // Fills row by row: machine 6 (i = 5) lands in row 1, column 1, both counted from 0.
        raster->addWidget(t, i / Spalten, i % Spalten);
    }
    spalte->addLayout(raster);
    auto* esc = new QToolButton(this);
    esc->setObjectName("Abbrechen");
    esc->setText(plattform::escTaste());
    esc->setFocusPolicy(Qt::NoFocus);
    connect(esc, &QToolButton::clicked, this, &QDialog::reject);
    spalte->addWidget(esc, 0, Qt::AlignRight);
    mass.dialogAnpassen(*this);
}

}  // namespace zyklora::host
