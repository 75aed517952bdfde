#pragma once

#include <QFrame>

#include "platform/Eingabemaske.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Numeric input panel on a Qt page: holds its active flag and the field it edits.
class QtEingabemaske : public QtElement<Eingabemaske, QFrame> {
    Q_OBJECT

  public:
    QtEingabemaske(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    bool MaskeAktiv() const override { return aktiv_; }
    void setMaskeAktiv(bool aktiv) override { aktiv_ = aktiv; }
    void setMaskeFeld(VWSVarIn* feld) override { feld_ = feld; }
    void beiEingabeAenderung(std::function<void()> handler) override {
        aenderung_ = std::move(handler);
    }
    void beiEingabefertig(std::function<void()> handler) override { fertig_ = std::move(handler); }
    void zustandSchreiben(QJsonObject& ziel) const override;

  private:
    bool aktiv_ = false;
    VWSVarIn* feld_ = nullptr;
    std::function<void()> aenderung_, fertig_;
};

}  // namespace zyklora::plattform
