#include "platform/qt/QtZiffernblock.h"

#include <QGridLayout>
#include <QToolButton>

namespace zyklora::plattform {

QtZiffernblock::QtZiffernblock(QWidget* eltern) : QWidget(eltern) {
    setObjectName("Ziffernblock");
    auto* raster = new QGridLayout(this);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setSpacing(4);
    const char* ziffern[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3"};
    for (int i = 0; i < 9; ++i) {
        QToolButton* t = taste(ziffern[i], QString("Ziffer") + ziffern[i]);
        connect(t, &QToolButton::clicked, this,
                [this, z = QString(ziffern[i])] { emit zeichen(z); });
        raster->addWidget(t, i / 3, i % 3);
    }
    vorzeichen_ = taste(QString::fromUtf8("\u00B1"), "Vorzeichen");
    connect(vorzeichen_, &QToolButton::clicked, this, &QtZiffernblock::vorzeichen);
    raster->addWidget(vorzeichen_, 3, 0);
    QToolButton* null = taste("0", "Ziffer0");
    connect(null, &QToolButton::clicked, this, [this] { emit zeichen("0"); });
    raster->addWidget(null, 3, 1);
    QToolButton* punkt = taste(".", "Punkt");
    connect(punkt, &QToolButton::clicked, this, [this] { emit zeichen("."); });
    raster->addWidget(punkt, 3, 2);
    QToolButton* zurueckTaste = taste(QString::fromUtf8("\u2190"), "Zurueck");
    connect(zurueckTaste, &QToolButton::clicked, this, &QtZiffernblock::zurueck);
    raster->addWidget(zurueckTaste, 4, 0, 1, 2);
    QToolButton* c = taste("C", "Loeschen");
    connect(c, &QToolButton::clicked, this, &QtZiffernblock::loeschen);
    raster->addWidget(c, 4, 2);
}

QToolButton* QtZiffernblock::taste(const QString& text, const QString& name) {
    auto* t = new QToolButton(this);
    t->setText(text);
    t->setObjectName(name);
    t->setFocusPolicy(Qt::NoFocus);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    t->setMinimumSize(36, 32);
    return t;
}

void QtZiffernblock::setVorzeichen(bool sichtbar) {
    vorzeichen_->setEnabled(sichtbar);
}

}  // namespace zyklora::plattform
