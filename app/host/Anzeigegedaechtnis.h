#pragma once

#include <QString>
#include <optional>
#include <string>

namespace zyklora::host {

/// What the panel last showed on one panel folder, machine and language, kept in the user's
/// state folder: a restart, after a power cut too, shows the same page. Each panel folder has a
/// file of its own, so that panels of one user on several folders neither mix nor overwrite
/// each other's.
class Anzeigegedaechtnis {
  public:
    struct Stand {
        int maschine = 1;
        std::string sprache;
    };

    /// The state of the panel folder `panelOrdner` in the state folder `zustandsOrdner`.
    Anzeigegedaechtnis(const QString& zustandsOrdner, const QString& panelOrdner);

    /// The file: "shown/<the first 32 hex digits of the SHA-256 of the folder's path>.ini" in
    /// the state folder.
    const QString& datei() const { return datei_; }
    /// What was kept; nothing on a first start (no file, `hinweis` empty) or when the file can
    /// not be used (`hinweis` says why).
    std::optional<Stand> lesen(std::string& hinweis) const;
    /// Keeps `stand` through a new file renamed over the old one: after a power cut either is
    /// there whole. False with `fehler` naming the file.
    bool schreiben(const Stand& stand, std::string& fehler) const;

  private:
    QString ordner_;
    QString datei_;
};

}  // namespace zyklora::host
