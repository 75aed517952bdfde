#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Seite.h"
#include "platform/services/Rezeptbuch.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QToolButton;

namespace zyklora::host {

/// The recipes of the machine shown, for a finger: its recipes listed; the machine's values
/// saved under a name, a recipe offered to the page as pending entries, a recipe or another
/// machine of the line compared with the machine's values, a recipe deleted. What replaces or
/// deletes a recipe asks first; refusals are shown in the dialog, which stays open, in the
/// operator's language: what the operator can see to by name, anything else as a sentence that
/// the panel's log names the reason, and the book's English detail goes to that log.
class Rezeptdialog : public QDialog {
    Q_OBJECT

  public:
    /// On `seite`, whose shown machine is `maschine` (its designation) among the line's
    /// machines `linie` (designations, machine 1 first); the recipes in `buch`, saved as
    /// `benutzer`; `fragen` asks the operator yes or no; `protokollieren` notes a refusal's
    /// English detail in the panel's log.
    Rezeptdialog(QWidget* eltern, plattform::Seite& seite, plattform::Rezeptbuch& buch,
                 std::string maschine, std::vector<std::string> linie, std::string benutzer,
                 std::function<bool(const QString&)> fragen,
                 std::function<void(const std::string&)> protokollieren);

    /// The names of the machine's recipes as listed.
    QStringList rezepte() const;
    /// What the dialog says now (the last outcome or refusal).
    QString meldung() const;

  protected:
    /// A tap on the name field opens the on-screen keyboard for it.
    bool eventFilter(QObject* ziel, QEvent* ereignis) override;

  private:
    void auflisten(const QString& gewaehlt = {});
    /// The recipe chosen in the list; empty, with a message, when none is.
    QString gewaehlt();
    /// The recipe chosen, read now; nothing, with a message, when none is or it cannot be read.
    std::optional<plattform::Rezeptbuch::Rezept> gewaehltesRezept();
    void speichern();
    void laden();
    void mitRezeptVergleichen();
    void mitMaschineVergleichen();
    void loeschen();
    void zeigen(const QString& text);
    /// Shows the book's refusal of kind `art` about recipe `name` in the operator's language;
    /// a kind the operator cannot see to by name is shown as `sonst` and `detail` logged.
    void ablehnen(plattform::Rezeptbuch::Fehlerart art, const std::string& detail,
                  const QString& name, const QString& sonst);
    /// Lists `unterschiede` under the headings of the two sides.
    void unterschiedeZeigen(const std::vector<plattform::Unterschied>& unterschiede,
                            const QString& links, const QString& rechts);

    plattform::Seite& seite_;
    plattform::Rezeptbuch& buch_;
    std::string maschine_;
    std::vector<std::string> linie_;
    std::string benutzer_;
    std::function<bool(const QString&)> fragen_;
    std::function<void(const std::string&)> protokollieren_;
    QListWidget* liste_;
    QLineEdit* name_;
    QLabel* meldung_;
    QTableWidget* unterschiede_;
    std::optional<QPoint> gedrueckt_;  ///< where a press on the name field began
};

}  // namespace zyklora::host
