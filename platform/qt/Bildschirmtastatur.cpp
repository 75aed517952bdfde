#include "platform/qt/Bildschirmtastatur.h"

#include <QGridLayout>
#include <QToolButton>

namespace zyklora::plattform {

namespace {

// Forty keys a layer; together the layers hold every printable ASCII character but the space,
// which has a key of its own: every password --set-password takes can be typed.
const char* const Klein = "1234567890qwertzuiopasdfghjkl-yxcvbnm,._";
const char* const Gross = "1234567890QWERTZUIOPASDFGHJKL-YXCVBNM,._";
const char* const Symbole = "!\"#$%&'()*+/:;<=>?@[\\]^`{|}~-,._";
constexpr int Spalten = 10;
constexpr int Tasten = 40;
// The character keys' rows, then the row of shift, symbols, space and back.
static_assert(Tasten / Spalten + 1 == Bildschirmtastatur::Zeilen);

}  // namespace

Bildschirmtastatur::Bildschirmtastatur(const Bedienmass& mass, QWidget* eltern)
    : QWidget(eltern), mass_(mass), raster_(new QGridLayout(this)) {
    setObjectName("Tastatur");
    // Laid out as a keyboard is in every language: an Arabic dialog around it does not turn
    // its rows around.
    setLayoutDirection(Qt::LeftToRight);
    raster_->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < Tasten; ++i) {
        QToolButton* t = taste(QString(), QString("Taste_%1").arg(i), i / Spalten, i % Spalten, 1);
        connect(t, &QToolButton::clicked, this,
                [this, t] { emit getippt(t->property("zeichen").toString()); });
        zeichenTasten_.push_back(t);
    }
    const int unten = Tasten / Spalten;
    connect(taste(QString::fromUtf8("\u21e7"), "Umschalten", unten, 0, 2), &QToolButton::clicked,
            this, [this] { ebeneZeigen(ebene_ == Ebene::Gross ? Ebene::Klein : Ebene::Gross); });
    connect(taste("#+=", "Symbole", unten, 2, 2), &QToolButton::clicked, this,
            [this] { ebeneZeigen(ebene_ == Ebene::Symbole ? Ebene::Klein : Ebene::Symbole); });
    connect(taste(QString(), "Leerzeichen", unten, 4, 4), &QToolButton::clicked, this,
            [this] { emit getippt(" "); });
    connect(taste(QString::fromUtf8("\u2190"), "Zurueck", unten, 8, 2), &QToolButton::clicked,
            this, [this] { emit zurueckGetippt(); });
    ebeneZeigen(Ebene::Klein);
}

QToolButton* Bildschirmtastatur::taste(const QString& text, const QString& name, int zeile,
                                       int spalte, int breite) {
    auto* t = new QToolButton(this);
    t->setText(text);
    t->setObjectName(name);
    // The field keeps the focus: the keys type into it.
    t->setFocusPolicy(Qt::NoFocus);
    mass_.tasteAnpassen(*t);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    raster_->addWidget(t, zeile, spalte, 1, breite);
    return t;
}

void Bildschirmtastatur::ebeneZeigen(Ebene ebene) {
    ebene_ = ebene;
    const QString zeichen = QString::fromLatin1(ebene == Ebene::Klein   ? Klein
                                                : ebene == Ebene::Gross ? Gross
                                                                        : Symbole);
    for (int i = 0; i < Tasten; ++i) {
        QToolButton* t = zeichenTasten_[static_cast<std::size_t>(i)];
        const QString c = i < zeichen.size() ? QString(zeichen[i]) : QString();
        t->setProperty("zeichen", c);
        // A button shows '&' only doubled; a single one would mark a shortcut.
        t->setText(c == "&" ? "&&" : c);
        t->setEnabled(!c.isEmpty());
    }
}

}  // namespace zyklora::plattform
