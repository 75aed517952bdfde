#include "platform/qt/QtLabel.h"

#include <QPainter>

#include "platform/qt/QtSeitenContainer.h"
#include "platform/qt/QtVWSIndex.h"

namespace zyklora::plattform {

QtLabel::QtLabel(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Label", tppX, tppY, eltern) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QString::fromStdString(entwurf.text));
    // An actual value changes many times a second: painted whole by itself, the page behind it
    // and the caption beside it are not painted with it each time.
    if (dynamic_cast<QtSeitenContainer*>(eltern)) setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtLabel::setCaption(const std::string& text) {
    setText(QString::fromStdString(text));
}

void QtLabel::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["text"] = text();
}

void QtLabel::paintEvent(QPaintEvent* ereignis) {
    auto* seite = dynamic_cast<QtSeitenContainer*>(parentWidget());
    if (seite && testAttribute(Qt::WA_OpaquePaintEvent)) {
        // What the page would show through the label: its background, and the parts of the
        // children below the label that reach under it (a caption's last pixel).
        QPainter maler(this);
        const QRect hier = geometry();
        maler.translate(-hier.topLeft());
        seite->hintergrundMalen(maler, hier);
        for (QObject* o : seite->children()) {
            if (o == this) break;
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisible()) continue;
            const QRect darunter = w->geometry() & hier;
            if (darunter.isEmpty()) continue;
            // A caption keeps a picture of itself; anything else paints its part anew.
            const QRect teil = darunter.translated(-w->pos());
            const QtTextpuffer* puffer = nullptr;
            if (auto* index = dynamic_cast<QtVWSIndex*>(w)) puffer = &index->puffer();
            if (auto* label = dynamic_cast<QtLabel*>(w)) puffer = &label->puffer();
            if (!puffer || !puffer->teilZeigen(maler, darunter.topLeft(), teil))
                w->render(&maler, darunter.topLeft(), QRegion(teil), QWidget::DrawChildren);
        }
    }
    if (!puffer_.malen(*this)) QLabel::paintEvent(ereignis);
}

}  // namespace zyklora::plattform
