/*
 * Lays out the keys of a number pad and turns taps into signals; it keeps no number itself, so the
 * receiver of the signals does the editing. Digits and the point send their own text through one
 * signal, the other keys send a signal without text. Two cells of the last column stay open for
 * the ESC and OK keys, which the panel creates and hands over.
 */
#include "platform/qt/QtZiffernblock.h"

#include <QGridLayout>
#include <QToolButton>

#include "platform/Farben.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

QtZiffernblock::QtZiffernblock(const Bedienmass& mass, QWidget* eltern)
    : QWidget(eltern), mass_(mass) {
    setObjectName("Ziffernblock");
    // Four columns: the digits as on a keypad, editing keys and then ESC and OK at the right,
    // so that the two never sit side by side where one could be hit for the other.
    raster_ = new QGridLayout(this);
    raster_->setContentsMargins(0, 0, 0, 0);
    raster_->setSpacing(mass.pixel(4));
    const char* ziffern[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3"};
    // Index 5, the key "6", lands in row 5 / 3 = 1, column 5 % 3 = 2.
    for (int i = 0; i < 9; ++i) {
        QToolButton* t = taste(ziffern[i], QString("Ziffer") + ziffern[i]);
        connect(t, &QToolButton::clicked, this,
                [this, z = QString(ziffern[i])] { emit zeichen(z); });
        raster_->addWidget(t, i / 3, i % 3);
    }
    vorzeichen_ = taste(QString::fromUtf8("\u00B1"), "Vorzeichen");
    connect(vorzeichen_, &QToolButton::clicked, this, &QtZiffernblock::vorzeichen);
    raster_->addWidget(vorzeichen_, 3, 0);
    QToolButton* null = taste("0", "Ziffer0");
    connect(null, &QToolButton::clicked, this, [this] { emit zeichen("0"); });
    raster_->addWidget(null, 3, 1);
    QToolButton* punkt = taste(".", "Punkt");
    connect(punkt, &QToolButton::clicked, this, [this] { emit zeichen("."); });
    raster_->addWidget(punkt, 3, 2);
    QToolButton* zurueckTaste = taste(QString::fromUtf8("\u2190"), "Zurueck");
    connect(zurueckTaste, &QToolButton::clicked, this, &QtZiffernblock::zurueck);
    raster_->addWidget(zurueckTaste, 0, 3);
    QToolButton* c = taste("C", "Loeschen");
    connect(c, &QToolButton::clicked, this, &QtZiffernblock::loeschen);
    raster_->addWidget(c, 1, 3);
}

// Makes a key owned by this block; the caller connects it and puts it in the grid. Without focus,
// a tap leaves the cursor in the entry field.
QToolButton* QtZiffernblock::taste(const QString& text, const QString& name) {
    auto* t = new QToolButton(this);
    t->setText(text);
    t->setObjectName(name);
    t->setFocusPolicy(Qt::NoFocus);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mass_.tasteAnpassen(*t);
    return t;
}

void QtZiffernblock::abschlussTasten(QToolButton* esc, QToolButton* ok) {
    // Told apart by colour as well as by label: red cancels, green confirms.
    const std::pair<QToolButton*, int32_t> tasten[] = {{esc, 0x8080F0}, {ok, 0x80E080}};
    for (auto [t, farbe] : tasten) {
        t->setParent(this);
        t->setFocusPolicy(Qt::NoFocus);
        t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        mass_.tasteAnpassen(*t);
        QPalette p = t->palette();
        // Colours are 0x00BBGGRR: 0x8080F0 is red F0, green 80, blue 80. Only the button role
        // changes, the rest of the palette stays.
        p.setColor(QPalette::Button, alsQFarbe(farbe));
        t->setPalette(p);
        t->setAutoRaise(false);
    }
    // Rows 2 and 3 are the cells the constructor leaves free; both pointers must be non-null.
    raster_->addWidget(esc, 2, 3);
    raster_->addWidget(ok, 3, 3);
}

void QtZiffernblock::setVorzeichen(bool sichtbar) {
    vorzeichen_->setEnabled(sichtbar);
}

}  // namespace zyklora::plattform
