#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zyklora::werkzeug {

/// The change log tool of the people who answer for the panel's changes: `verify` walks the
/// chain of the log's files, `export` writes its entries as CSV. Each run ends with an exit
/// code: 0 done (the chain whole), 1 the chain broken, 2 a bad command line or a key or log
/// that can not be read.
class LogWerkzeug {
  public:
    /// Runs the command line `argumente` (without the program's name); results go to
    /// `ausgabe`, messages to `fehler`. `vorgabeOrdner` is the panel folder without --panel.
    static int ausfuehren(const std::vector<std::string>& argumente, std::ostream& ausgabe,
                          std::ostream& fehler, const std::string& vorgabeOrdner);

    /// The panel folder the tool takes without --panel: ZYKLORA_PANEL when set, else the
    /// user's panel folder `$XDG_DATA_HOME/zyklora` (default ~/.local/share/zyklora).
    static std::string vorgabeOrdner();

    /// `text` ("2026-12-24", "2026-12-24T09:30", "2026-12-24T09:30:00" in local time, each
    /// with "Z" in UTC) as the log's UTC time "2026-12-24T08:30:00Z"; a date alone is the
    /// day's first second, or with `tagesende` its last. Nothing, and why in `fehler`, for
    /// any other text or a day or time that does not exist.
    static std::optional<std::string> zeitLesen(const std::string& text, bool tagesende,
                                                std::string& fehler);
};

}  // namespace zyklora::werkzeug
