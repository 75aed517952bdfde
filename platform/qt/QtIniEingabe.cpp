#include "platform/qt/QtIniEingabe.h"

namespace zyklora::plattform {

QtIniEingabe::QtIniEingabe(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "IniEingabe", tppX, tppY, eltern),
      mitPasswort_(entwurf.passwort),
      mitGrenzen_(entwurf.grenzen) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
}

void QtIniEingabe::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["active"] = aktiv_;
    z["passwort"] = mitPasswort_;
    z["grenzen"] = mitGrenzen_;
    z["level"] = pass_;
    z["min"] = min_;
    z["max"] = max_;
    z["absMin"] = absMin_;
    z["absMax"] = absMax_;
}

}  // namespace zyklora::plattform
