#pragma once

#include <string>

namespace zyklora::host {

/// Files that hold secrets or their hashes (the viewers file, the TLS key): read only when they
/// are the owner's alone, as ssh refuses a key file others can read, and written owner-only in
/// one step, so that a reader sees the old file or the new one and never a part or a copy others
/// could open. Also the one-line-a-name change the users and the viewers file share.
class Geheimdatei {
  public:
    /// Reads `pfad` into `text`. False with a message naming the file when it is missing, a
    /// symbolic link, not a regular file, not owned by this process's user, open to group or
    /// others (mode & 077), or unreadable.
    static bool lesen(const std::string& pfad, std::string& text, std::string& fehler);
    /// Writes `text` to `pfad` with `modus` through a new file of a unique name beside it
    /// (created exclusively, no link followed, synced) renamed over it, then syncs the folder.
    /// With `ersetzen` false an existing `pfad` is kept and the write fails. False with a
    /// message naming the file when anything fails; then `pfad` is as it was.
    static bool schreiben(const std::string& pfad, const std::string& text, unsigned modus,
                          bool ersetzen, std::string& fehler);
    /// Makes the folders above `datei` that are missing, each for its owner alone (0700).
    /// False with a message naming the folder that can not be made.
    static bool ordnerAnlegen(const std::string& datei, std::string& fehler);
    /// `text` (lines "name=…") with the first line of `name` replaced by `zeile` and its later
    /// ones dropped, or `zeile` appended; every other line as it was. `kopf` starts a file
    /// that was empty.
    static std::string mitZeile(const std::string& text, const std::string& kopf,
                                const std::string& name, const std::string& zeile);
};

}  // namespace zyklora::host
