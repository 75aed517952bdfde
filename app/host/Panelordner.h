#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zyklora::host {

/// The panel folder at start: `--panel`, else ZYKLORA_PANEL, else the user's own copy of the
/// installed demo (made on the first start), else the demo folder of the build. The panel writes
/// into its folder, so a folder where the installed program's files lie is refused.
class Panelordner {
  public:
    /// The places start-up looks at.
    struct Orte {
        /// The setting ZYKLORA_PANEL; empty when not set.
        QString umgebung;
        /// `<prefix>/share/zyklora/demo-panel` of the installed program; empty in a build.
        QString installierteDemo;
        /// The user's panel folder, `$XDG_DATA_HOME/zyklora` (default ~/.local/share/zyklora).
        QString benutzerOrdner;
        /// The demo folder of the build.
        QString bauDemo;
        /// Folders no panel folder may lie in: /usr/share and the share folder of the prefix.
        QStringList geschuetzt;

        /// The places of a panel whose program lies in `programmOrdner`.
        static Orte ermitteln(const QProcessEnvironment& umgebung, const QString& programmOrdner,
                              const QString& bauDemo);
    };

    /// What start-up chose.
    struct Wahl {
        /// The panel folder, absolute; empty when none can be used.
        QString ordner;
        /// Why no folder can be used, the folder named; empty when `ordner` holds one.
        QString fehler;
        /// The installed demo folder when it was copied into `ordner` just now, else empty.
        QString kopiertAus;
        /// What of `ordner` the panel cannot write (see nichtSchreibbar).
        QStringList nichtSchreibbar;
        /// The paths of those, for the operator.
        QStringList nichtSchreibbareOrte;
        /// What start-up is to tell once, in English: the copy, what was not copied, what
        /// cannot be written.
        QStringList hinweise;
    };

    /// The panel folder for `option` (the value of --panel, empty when not given); copies the
    /// installed demo when the user's folder does not exist yet and checks what of the folder
    /// can be written.
    static Wahl waehlen(const QString& option, const Orte& orte);

    /// Copies the folder tree `quelle` to `ziel`, which does not exist yet: into a temporary
    /// folder beside it, synced, then renamed, so `ziel` is whole or missing. Links are not
    /// followed but left out, as are special files (named in `ausgelassen`). False with
    /// `fehler` when it failed; nothing is left behind then.
    static bool kopieren(const QString& quelle, const QString& ziel, QString& fehler,
                         QStringList& ausgelassen);

    /// What of `ordner` the panel writes and cannot (the folder for its log, its Parameter and
    /// Zyklora folders, the log, the preset database and the change log), each with the reason,
    /// and their paths alone in `orte` when given; empty when all can be written.
    static QStringList nichtSchreibbar(const QString& ordner, QStringList* orte = nullptr);

    /// The folder of `geschuetzt` that `ordner` is or lies in, links resolved; empty when none.
    static QString geschuetzteWurzel(const QString& ordner, const QStringList& geschuetzt);
};

}  // namespace zyklora::host
