#include "platform/qt/QtEingabemaske.h"

namespace zyklora::plattform {

QtEingabemaske::QtEingabemaske(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "Eingabemaske", tppX, tppY, eltern) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
}

void QtEingabemaske::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["active"] = aktiv_;
    z["field"] =
        feld_ ? QString("%1_%2").arg(QString::fromStdString(feld_->name())).arg(feld_->index())
              : QString();
}

}  // namespace zyklora::plattform
