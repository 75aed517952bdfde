#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "platform/Fehlermelder.h"
#include "platform/services/Protokoll.h"

namespace zyklora::plattform {

/// The error display: a small non-modal window listing the reports (time, number,
/// description, source, procedure) with a close key, placed above the footer of the panel
/// window; every report also goes to the panel's log.
class Fehleranzeige : public QWidget, public Fehlermelder {
    Q_OBJECT

  public:
    /// A display logging to `protokoll`; `zeigen` false keeps the window closed (no operator).
    Fehleranzeige(std::shared_ptr<Protokoll> protokoll, bool zeigen);

    void ErrMessage(double nummer, const std::string& beschreibung, const std::string& quelle,
                    const std::string& prozedur, bool ersteMeldung) override;
    void CloseMe() override;

    int anzahlZeilen() const { return liste_->topLevelItemCount(); }

  private:
    void platzieren();

    std::shared_ptr<Protokoll> protokoll_;
    bool zeigen_;
    QTreeWidget* liste_;
};

}  // namespace zyklora::plattform
