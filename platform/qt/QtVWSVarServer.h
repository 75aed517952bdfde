/*
 * Declares a hidden control that holds at most one subscription to a process variable. The
 * variables object and the subscription number belong together: both are set by setVariable and
 * cleared by beenden.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "platform/ProzessVariablen.h"
#include "platform/VWSVarServer.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Invisible watcher of one process variable.
class QtVWSVarServer : public QtElement<VWSVarServer, QWidget> {
    Q_OBJECT

  public:
    QtVWSVarServer(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
    ~QtVWSVarServer() override;

    void setVariable(const std::string& name) override;
    std::string variable() const override { return variable_; }
    // The handler is looked up at each change, so it may be set or replaced before or after
    // setVariable.
    void beiChange(std::function<void(const Wert&)> handler) override {
        handler_ = std::move(handler);
    }
    void zustandSchreiben(QJsonObject& ziel) const override;

  signals:
    void changed();

  private:
    void beenden();

    std::string variable_;
    // Shared ownership keeps the variables object alive until this control has unsubscribed from
    // it.
    std::shared_ptr<ProzessVariablen> laufzeit_;
    ProzessVariablen::Abo abo_ = 0;
    std::function<void(const Wert&)> handler_;
};

}  // namespace zyklora::plattform
