#pragma once

#include <string>

namespace zyklora::plattform {

/// Replaces a file in one step: a reader, a crash or a power cut sees the old file or the new
/// one, whole, and a link or file planted beside it is never written through.
class Dateiersatz {
  public:
    /// Writes `text` to `pfad` with `modus` through a new file of a unique name beside it
    /// (created exclusively, no link followed, synced) renamed over it, then syncs the folder.
    /// With `ersetzen` false an existing `pfad` is kept and the write fails. False with a
    /// message naming the file when anything fails; then `pfad` is as it was and no new file
    /// is left beside it.
    static bool schreiben(const std::string& pfad, const std::string& text, unsigned modus,
                          bool ersetzen, std::string& fehler);
    /// Removes the new files that writes of `pfad` cut off (a crash, a kill) left beside it,
    /// links and files alike, never following one; for a file no one else writes meanwhile.
    static void aufraeumen(const std::string& pfad);
    /// Whether `name` (a name in the folder of `pfad`, no folder) is one `schreiben` gives a
    /// new file of `pfad`.
    static bool istNeueDatei(const std::string& pfad, const std::string& name);
};

}  // namespace zyklora::plattform
