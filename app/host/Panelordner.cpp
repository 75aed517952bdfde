/*
 * Decides which folder a panel start works on and, on a first start with an installed demo, makes
 * the user's own copy of that demo. The candidate places are collected first without changing
 * anything; the choice then goes by option, environment, user's copy and build demo, and refuses a
 * folder among the installed program's files. A copy is built under a temporary name and renamed
 * into place once it is on disk. Failures travel as text, and a choice with an error carries no
 * folder. A folder that can not be written is still accepted, with the reasons as a hint.
 */
#include "app/host/Panelordner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/host/PanelDienste.h"
#include "platform/services/Aenderungsdienst.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::host {

namespace {

// Reads errno, so it has to be called right after the failed call, before another one changes the
// value.
QString systemfehler() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A folder's entries (its file names) reach the disk only with the folder synced.
bool ordnerSyncen(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool gut = ::fsync(fd) == 0;
    ::close(fd);
    return gut;
}

// Copies in blocks of 64 KiB: 150000 bytes go as 65536, 65536 and 18928. A failure leaves a
// partial target behind; kopieren() gets rid of it with its temporary folder.
bool dateiKopieren(const QString& quelle, const QString& ziel, QString& fehler) {
    QFile ein(quelle);
    if (!ein.open(QIODevice::ReadOnly)) {
        fehler = "'" + quelle + "' can not be read: " + ein.errorString();
        return false;
    }
    QFile aus(ziel);
    // NewOnly makes the open fail when the target exists, so no file is overwritten.
    if (!aus.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fehler = "'" + ziel + "' can not be made: " + aus.errorString();
        return false;
    }
    while (!ein.atEnd()) {
        const QByteArray teil = ein.read(1 << 16);
        if (teil.isEmpty() && ein.error() != QFileDevice::NoError) {
            fehler = "'" + quelle + "' can not be read: " + ein.errorString();
            return false;
        }
        // Catches a short write as well as the -1 of a failed one. QFile buffers, so a full disk
        // may show only at the flush below.
        if (aus.write(teil) != teil.size()) {
            fehler = "'" + ziel + "' can not be written: " + aus.errorString();
            return false;
        }
    }
    // The copy is the user's: writable by them whatever the installed file's mode is.
    aus.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    // The flush has to come first: fsync() knows only what has left QFile's own buffer.
    if (!aus.flush() || ::fsync(aus.handle()) != 0) {
        fehler = "'" + ziel + "' can not be written: " + systemfehler();
        return false;
    }
    return true;
}

// Copies the contents of `quelle` into the existing folder `ziel`, calling itself for subfolders.
// `anzeige` is the path below the top folder, empty at the top, and serves only to name skipped
// entries, as in `Parameter/x (a link)`.
bool baumKopieren(const QString& quelle, const QString& ziel, const QString& anzeige,
                  QString& fehler, QStringList& ausgelassen) {
    // Hidden adds the dot files. System adds broken links, pipes and sockets, which would
    // otherwise be missing from the copy without being listed in `ausgelassen`.
    const QFileInfoList eintraege = QDir(quelle).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // The link test has to stay first: isDir() and isFile() follow a link and would answer for its
    // target.
    for (const QFileInfo& e : eintraege) {
        const QString name = anzeige.isEmpty() ? e.fileName() : anzeige + "/" + e.fileName();
        const QString nach = QDir(ziel).filePath(e.fileName());
        // A link could lead out of the installed demo, to anything the user may read.
        if (e.isSymLink()) {
            ausgelassen << name + " (a link)";
        } else if (e.isDir()) {
            if (!QDir().mkdir(nach)) {
                fehler = "'" + nach + "' can not be made: " + systemfehler();
                return false;
            }
            if (!baumKopieren(e.filePath(), nach, name, fehler, ausgelassen)) return false;
            // Synced after its contents, when its entries are complete. The top folder is not
            // synced here but by kopieren().
            if (!ordnerSyncen(nach)) {
                fehler = "'" + nach + "' can not be synced: " + systemfehler();
                return false;
            }
        } else if (e.isFile()) {
            if (!dateiKopieren(e.filePath(), nach, fehler)) return false;
        } else {
            // Opening a pipe for reading could wait forever for a writer, so such entries are
            // listed and not opened.
            ausgelassen << name + " (not a file)";
        }
    }
    return true;
}

// Makes the folders of `pfad` that are missing, private to the user as the XDG rule asks.
bool ordnerAnlegen(const QString& pfad) {
    if (QFileInfo(pfad).isDir()) return true;
    const QString oben = QFileInfo(pfad).absolutePath();
    // Parents first: with only /home/u there, .local is made before .local/share. The root is its
    // own parent, which ends the recursion.
    if (oben != pfad && !ordnerAnlegen(oben)) return false;
    // EEXIST is no failure, as another process may have made the folder since the test above.
    // Folders that were already there keep their mode.
    return ::mkdir(QFile::encodeName(pfad).constData(), 0700) == 0 || errno == EEXIST;
}

// `pfad` with its links resolved as far as it exists; the rest as written.
QString aufgeloest(const QString& pfad) {
    const QString sauber = QDir::cleanPath(QDir(pfad).absolutePath());
    QFileInfo info(sauber);
    // canonicalFilePath() is empty for a missing path, so the nearest existing parent is resolved
    // and the missing names are put back. If /data links to /usr/share, /data/x/y becomes
    // /usr/share/x/y.
    if (info.exists()) return info.canonicalFilePath();
    const QString oben = info.absolutePath();
    if (oben == sauber) return sauber;
    return QDir(aufgeloest(oben)).filePath(info.fileName());
}

// What keeps the panel from writing `pfad` (with `art` of access), or empty.
QString zugriff(const QString& pfad, int art) {
    // AT_EACCESS asks with the effective user and group, the ones that count when a file is
    // opened; by default the call would ask with the real ones.
    if (::faccessat(AT_FDCWD, QFile::encodeName(pfad).constData(), art, AT_EACCESS) == 0)
        return {};
    return "'" + pfad + "': " + systemfehler();
}

}  // namespace

// Only collects places. A program in /opt/z/bin gives the demo /opt/z/share/zyklora/demo-panel
// and, if that folder exists, protects /opt/z/share besides /usr/share. Without it
// `installierteDemo` stays empty, which sends waehlen() to the build demo.
Panelordner::Orte Panelordner::Orte::ermitteln(const QProcessEnvironment& umgebung,
                                               const QString& programmOrdner,
                                               const QString& bauDemo) {
    Orte o;
    o.umgebung = umgebung.value("ZYKLORA_PANEL");
    o.bauDemo = bauDemo;
    o.geschuetzt << "/usr/share";
    const QString prefix = QDir::cleanPath(QDir(programmOrdner).absoluteFilePath(".."));
    const QString demo = QDir(prefix).filePath("share/zyklora/demo-panel");
    if (QFileInfo(demo).isDir()) {
        o.installierteDemo = demo;
        const QString share = QDir(prefix).filePath("share");
        if (!o.geschuetzt.contains(share)) o.geschuetzt << share;
    }
    QString daten = umgebung.value("XDG_DATA_HOME");
    // The XDG rule: a relative path is to be ignored.
    if (daten.isEmpty() || QDir::isRelativePath(daten)) {
        // The default counts only when HOME is unset. A HOME that is empty or relative leaves
        // `benutzerOrdner` empty, which waehlen() reports if it needs that folder.
        const QString heim = umgebung.value("HOME", QDir::homePath());
        if (!heim.isEmpty() && !QDir::isRelativePath(heim))
            daten = QDir(heim).filePath(".local/share");
        else
            daten.clear();
    }
    if (!daten.isEmpty()) o.benutzerOrdner = QDir::cleanPath(QDir(daten).filePath("zyklora"));
    return o;
}

Panelordner::Wahl Panelordner::waehlen(const QString& option, const Orte& orte) {
    Wahl w;
    // An empty option counts as not given. A folder named by option or environment is never
    // created or filled here; it has to exist.
    QString ordner = option.isEmpty() ? orte.umgebung : option;
    if (ordner.isEmpty() && !orte.installierteDemo.isEmpty()) {
        ordner = orte.benutzerOrdner;
        if (ordner.isEmpty()) {
            w.fehler = "no folder for the user's panel: neither XDG_DATA_HOME nor HOME is set";
            return w;
        }
        // Checked before the copy and not only below, because the copy itself would already write
        // into the protected place.
        const QString wurzel = geschuetzteWurzel(ordner, orte.geschuetzt);
        if (!wurzel.isEmpty()) {
            w.fehler = "the user's panel folder '" + ordner + "' lies in '" + wurzel +
                       "', where the installed program's files are: set XDG_DATA_HOME to a "
                       "folder of the user";
            return w;
        }
        const QFileInfo info(ordner);
        // exists() follows links and is false for a broken one. Such a link is left alone and ends
        // in the "does not exist" error below.
        if (!info.exists() && !info.isSymLink()) {
            QString fehler;
            QStringList ausgelassen;
            if (kopieren(orte.installierteDemo, ordner, fehler, ausgelassen)) {
                w.kopiertAus = orte.installierteDemo;
                w.hinweise << "first start: the installed demo panel folder '" +
                                  orte.installierteDemo + "' was copied to '" + ordner +
                                  "', the panel folder from now on";
                for (const QString& a : ausgelassen) w.hinweise << "not copied: " + a;
            }
            // Another panel of the user may have made the folder meanwhile: then it is whole.
            else if (!QFileInfo(ordner).isDir()) {
                w.fehler = "the installed demo panel folder '" + orte.installierteDemo +
                           "' can not be copied to '" + ordner + "': " + fehler;
                return w;
            }
        }
    } else if (ordner.isEmpty()) {
        ordner = orte.bauDemo;
    }
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir()) {
        w.fehler = "the panel folder '" + ordner + "' does not exist";
        return w;
    }
    // Repeated for the final folder, since one from the option, the environment or the build demo
    // has not been checked yet.
    const QString wurzel = geschuetzteWurzel(ordner, orte.geschuetzt);
    if (!wurzel.isEmpty()) {
        w.fehler = "the panel folder '" + ordner + "' lies in '" + wurzel +
                   "', where the installed program's files are, and the panel writes into its "
                   "folder: start it without --panel and ZYKLORA_PANEL to work on your own "
                   "copy of the demo" +
                   (orte.benutzerOrdner.isEmpty() ? QString() : " (" + orte.benutzerOrdner + ")") +
                   ", or copy the folder and pass the copy with --panel";
        return w;
    }
    w.ordner = QDir::cleanPath(QDir(ordner).absolutePath());
    w.nichtSchreibbar = nichtSchreibbar(w.ordner, &w.nichtSchreibbareOrte);
    if (!w.nichtSchreibbar.isEmpty())
        w.hinweise << "the panel folder '" + w.ordner +
                          "' can not be written, entries will not be stored: " +
                          w.nichtSchreibbar.join("; ");
    return w;
}

// `ziel` should not exist yet. On failure `ausgelassen` stays unchanged, because the skipped names
// are passed on only at the end.
bool Panelordner::kopieren(const QString& quelle, const QString& ziel, QString& fehler,
                           QStringList& ausgelassen) {
    const QString oben = QFileInfo(ziel).absolutePath();
    if (!ordnerAnlegen(oben)) {
        fehler = "'" + oben + "' can not be made: " + systemfehler();
        return false;
    }
    // Beside the target, on its file system: the rename below then either shows the whole copy
    // or nothing, and a crash leaves only this hidden folder.
    QTemporaryDir vorlaeufig(QDir(oben).filePath("." + QFileInfo(ziel).fileName() + "-kopie-XXXXXX"));
    if (!vorlaeufig.isValid()) {
        fehler = "no temporary folder in '" + oben + "': " + vorlaeufig.errorString();
        return false;
    }
    QStringList weggelassen;
    if (!baumKopieren(quelle, vorlaeufig.path(), QString(), fehler, weggelassen)) return false;
    // Before the rename, so that the final name does not show a copy whose entries have not
    // reached the disk.
    if (!ordnerSyncen(vorlaeufig.path())) {
        fehler = "'" + vorlaeufig.path() + "' can not be synced: " + systemfehler();
        return false;
    }
    // A folder can not be renamed onto one that has entries. If two panels copy at once, the later
    // rename fails and its copy is dropped, never mixed with the first.
    if (std::rename(QFile::encodeName(vorlaeufig.path()).constData(),
                    QFile::encodeName(ziel).constData()) != 0) {
        fehler = "'" + ziel + "' can not be made: " + systemfehler();
        return false;
    }
    // The temporary name is gone after the rename, so there is nothing left to remove. Until here,
    // leaving the function deletes the unfinished copy.
    vorlaeufig.setAutoRemove(false);
    ordnerSyncen(oben);
    ausgelassen << weggelassen;
    return true;
}

// Gives one reason for each existing place that refuses access; `orte`, if not null, receives the
// matching paths in the same order.
QStringList Panelordner::nichtSchreibbar(const QString& ordner, QStringList* orte) {
    QStringList gruende;
    auto pruefen = [&gruende, orte](const QString& pfad, bool istOrdner) {
        const QFileInfo info(pfad);
        // A missing file or folder is no obstacle in itself and is passed over, such as the log
        // before it is first written.
        if (!info.exists()) return;
        // Making or renaming entries in a folder needs the search right besides the write right; a
        // file needs only the write right.
        const QString grund = zugriff(pfad, istOrdner ? W_OK | X_OK : W_OK);
        if (grund.isEmpty()) return;
        gruende << grund;
        if (orte != nullptr) *orte << pfad;
    };
    auto aufloesen = [&ordner](const char* name) {
        return QString::fromStdString(
            plattform::UmgebungsDienst::aufloesen(ordner.toStdString(), name));
    };
    // The log is made in the folder; Line.ini and Users.ini are replaced by a rename in
    // Parameter, the database and the change log are written in place, each with its journal
    // beside it (and the change log's full files moved aside there).
    pruefen(ordner, true);
    pruefen(QDir(ordner).filePath(PanelDienste::LogDatei), false);
    pruefen(aufloesen("Parameter"), true);
    pruefen(aufloesen("Zyklora"), true);
    pruefen(aufloesen("Zyklora\\Zyklora.mdb"), false);
    pruefen(aufloesen(plattform::Aenderungsdienst::LogDatei), false);
    return gruende;
}

// Gives the root as written in `geschuetzt`, for the message, or empty. Both sides are compared
// with links resolved, so a link into a protected place is found too.
QString Panelordner::geschuetzteWurzel(const QString& ordner, const QStringList& geschuetzt) {
    const QString pfad = aufgeloest(ordner);
    for (const QString& wurzel : geschuetzt) {
        const QString w = aufgeloest(wurzel);
        // The added slash keeps /usr/shared from matching /usr/share; a root that already ends in
        // one, `/` itself, gets no second.
        if (pfad == w || pfad.startsWith(w.endsWith('/') ? w : w + "/")) return wurzel;
    }
    return {};
}

}  // namespace zyklora::host
