#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyklora::werkzeug {

/// Whether a page shows a preset row: its machine is one of the panel's and its variable and
/// offset are one of the page's setpoint rows. A row no page shows is no error (one database
/// may serve several panels), only worth a warning.
class Seitenabgleich {
  public:
    /// Against the page's rows only: no panel is known, so machines are not checked.
    Seitenabgleich() = default;
    /// Against the page's rows and the machines `maschinen` of the panel `panelOrdner`.
    Seitenabgleich(std::string panelOrdner, std::vector<std::string> maschinen);

    /// The check for the rows of `datenbank`: against the machines of the panel `panelOrdner`
    /// when given (an error in `fehler` when it holds no Parameter/Panel.ini), else of the
    /// folder holding the database's folder `Zyklora` when that has a Parameter/Panel.ini;
    /// against the page's rows only when there is no panel.
    static Seitenabgleich fuerDatenbank(const std::string& datenbank,
                                        const std::string& panelOrdner, std::string& fehler);

    /// Why no page of the panel shows the row, one message each; none when a page shows it.
    std::vector<std::string> warnungen(const std::string& var_name, const std::string& machine_type,
                                       int64_t offset) const;
    /// What the row check covers, for the import's messages.
    std::string beschreibung() const;
    /// What of the panel's settings could not be read (its defaults were used).
    const std::vector<std::string>& hinweise() const { return hinweise_; }

  private:
    std::optional<std::string> panelOrdner_;
    std::vector<std::string> maschinen_;
    std::vector<std::string> hinweise_;
};

}  // namespace zyklora::werkzeug
