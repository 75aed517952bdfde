#pragma once

#include <QFrame>
#include <optional>

#include "platform/Eingabemaske.h"
#include "platform/Eingabemodell.h"
#include "platform/qt/QtElement.h"

class QLabel;
class QToolButton;

namespace zyklora::plattform {

class QtZiffernblock;

/// The numeric input panel: an on-screen keypad for the value of one setpoint field. It names
/// the row it edits and shows the value it started from and the allowed range in the row's
/// decimals and unit, in the active language; it refuses a value that is no number or lies
/// outside the field's limits (OK stays disabled while the entry is invalid), takes the
/// physical keyboard too (digits, "." and ",", "-", Backspace, Delete, Enter = OK, Esc = ESC),
/// stores an accepted value into the field in its raw unit and marks a changed field dark green.
/// Its "Machine value" key hands the row back to the page, which puts the machine's value in.
class QtEingabemaske : public QtElement<Eingabemaske, QFrame> {
    Q_OBJECT

  public:
    QtEingabemaske(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);

    bool MaskeAktiv() const override { return aktiv_; }
    void setMaskeAktiv(bool aktiv) override;
    void setMaskeFeld(VWSVarIn* feld) override { feld_ = feld; }
    void setMaskeZeile(const std::string& beschriftung, const std::string& einheit) override {
        beschriftung_ = beschriftung;
        einheit_ = einheit;
    }
    void setVisible(bool sichtbar) override;
    void beiEingabeAenderung(std::function<void()> handler) override {
        aenderung_ = std::move(handler);
    }
    void beiEingabefertig(std::function<void()> handler) override { fertig_ = std::move(handler); }
    void beiMaschinenwert(std::function<void()> handler) override {
        maschinenwert_ = std::move(handler);
    }
    void zustandSchreiben(QJsonObject& ziel) const override;

    /// The entry as typed so far.
    QString eingabe() const { return text_; }
    /// Confirms the entry, as the OK key does.
    void bestaetigen();
    /// Abandons the entry, as the ESC key does.
    void abbrechen();
    /// Asks the page for the machine's value of the row, as the "Machine value" key does.
    void maschinenwertWaehlen();

  protected:
    void keyPressEvent(QKeyEvent* ereignis) override;

  private:
    void tippen(const QString& zeichen);
    void aktualisieren();
    void beenden();

    bool aktiv_ = false;
    VWSVarIn* feld_ = nullptr;
    std::optional<Eingabemodell> modell_;
    QString text_;
    std::string beschriftung_, einheit_;
    QLabel* zeile_;
    QLabel* bereich_;
    QLabel* vorher_;
    QLabel* anzeige_;
    QLabel* meldung_;
    QtZiffernblock* ziffern_;
    QToolButton* ok_;
    QToolButton* esc_;
    QToolButton* maschinenwertTaste_;
    std::function<void()> aenderung_, fertig_, maschinenwert_;
};

}  // namespace zyklora::plattform
