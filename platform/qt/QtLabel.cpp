#include "platform/qt/QtLabel.h"

namespace zyklora::plattform {

QtLabel::QtLabel(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Label", tppX, tppY, eltern) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QString::fromStdString(entwurf.text));
}

void QtLabel::setCaption(const std::string& text) {
    setText(QString::fromStdString(text));
}

void QtLabel::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["text"] = text();
}

void QtLabel::paintEvent(QPaintEvent* ereignis) {
    if (!puffer_.malen(*this)) QLabel::paintEvent(ereignis);
}

}  // namespace zyklora::plattform
