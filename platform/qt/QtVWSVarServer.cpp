/*
 * Watches one process variable and passes each new value on, first as the signal, then to the
 * handler. The callback captures this object, so the subscription is ended in the destructor and
 * before another variable is watched.
 */
#include "platform/qt/QtVWSVarServer.h"

#include "platform/Plattform.h"

namespace zyklora::plattform {

QtVWSVarServer::QtVWSVarServer(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern)
    : QtElement(entwurf, "VWSVarServer", tppX, tppY, eltern) {
    QWidget::setVisible(false);  // a watcher has no window
}

QtVWSVarServer::~QtVWSVarServer() {
    beenden();
}

void QtVWSVarServer::beenden() {
    if (laufzeit_ && abo_ != 0) laufzeit_->abbestellen(abo_);
    abo_ = 0;
    laufzeit_.reset();
}

void QtVWSVarServer::setVariable(const std::string& name) {
    // Checked before the old subscription ends: when there are no process variables, the call
    // throws and the previous watch goes on.
    std::shared_ptr<ProzessVariablen> laufzeit = Plattform::instanz().variablenZeiger();
    if (!laufzeit)
        throw LaufzeitFehler::klassisch(fehler::ObjektNichtGesetzt, "VWSVarServer",
                                        "process variables");
    beenden();
    variable_ = name;
    laufzeit_ = laufzeit;
    abo_ = laufzeit_->beobachten(name, [this](const Wert& neu) {
        emit changed();
        if (handler_) handler_(neu);
    });
}

void QtVWSVarServer::zustandSchreiben(QJsonObject& z) const {
    QtElement::zustandSchreiben(z);
    z["variable"] = QString::fromStdString(variable_);
}

}  // namespace zyklora::plattform
