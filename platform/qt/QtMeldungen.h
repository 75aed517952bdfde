#pragma once

#include <memory>

class QMessageBox;
class QWidget;

#include "platform/Meldungen.h"
#include "platform/services/Protokoll.h"

namespace zyklora::plattform {

/// Message boxes as modal Qt boxes with an OK button, and questions with Yes and No; without an
/// operator each message is logged and acknowledged at once.
class QtMeldungen : public Meldungen {
  public:
    QtMeldungen(std::shared_ptr<Protokoll> protokoll, bool interaktiv);
    void zeige(const std::string& text) override;
    bool frage(const std::string& text) override;
    /// The list in a `Pruefliste`; without an operator logged line by line and answered as a
    /// question is.
    bool pruefen(const std::string& text, const std::vector<Pruefzeile>& zeilen) override;
    /// The answer to a question without an operator: no unless set, so that nothing is
    /// overwritten that nobody agreed to.
    void setAntwortOhneBediener(bool ja) { antwortOhneBediener_ = ja; }
    /// Message boxes open now: the routine that opened each waits in its event loop.
    static int offen();
    /// Labels the box's Yes, No and OK keys in the active language: Qt's own labels are
    /// English whatever the panel's language.
    static void knoepfeBeschriften(QMessageBox& box);
    /// Lays `dialog` out right to left when the active language runs so, else left to right.
    static void richtungSetzen(QWidget& dialog);

  private:
    std::shared_ptr<Protokoll> protokoll_;
    bool interaktiv_;
    bool antwortOhneBediener_ = false;
};

}  // namespace zyklora::plattform
