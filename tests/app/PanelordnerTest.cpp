/*
 * Checks how the panel's working folder is chosen: Orte holds the candidate places and the
 * protected ones, and waehlen() picks from them, copies the installed demo to the user's folder on
 * a first start and returns folder, error and notes in a Wahl. A fixture builds an installed
 * program's tree in a temporary folder, and baum() snapshots taken before and after a call show
 * whether that tree changed. The last test goes further and starts the real panel as an ordinary
 * user on folders with different write permissions.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/host/PanelOptionen.h"
#include "app/host/Panelordner.h"
#include "platform/services/Aenderungsdienst.h"
#include "tests/fixtures/OhneRechte.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using host::Panelordner;

// Creates missing parent folders first and replaces an existing file. The ASSERT needs a void
// function and leaves just this one: after a failed open the failure is recorded, but the caller
// goes on.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    f.write(inhalt);
}

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry below `ordner` (links not followed) with its kind, mode and content: what a
// change of the tree, a new file or a new log line changes.
QString baum(const QString& ordner) {
    QStringList zeilen;
    // Hidden and System widen the list, so that dot files, such as a temporary folder left behind,
    // and dangling links show up too.
    QDirIterator it(ordner, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo e(it.next());
        const QString name = QDir(ordner).relativeFilePath(e.filePath());
        // lstat describes a link itself, not its target. The mode printed in octal includes the
        // file type, for example 100644 for a plain file with permissions 0644.
        struct stat st {};
        ::lstat(QFile::encodeName(e.filePath()).constData(), &st);
        QString zeile = name + " " + QString::number(st.st_mode, 8);
        // isFile() is also true for a link to a file, so links are excluded explicitly; otherwise
        // the target's content would enter the snapshot.
        if (e.isFile() && !e.isSymLink())
            zeile += " " + QCryptographicHash::hash(lesen(e.filePath()), QCryptographicHash::Sha256).toHex();
        zeilen << zeile;
    }
    // Directory order is not defined; sorting makes two snapshots of an unchanged tree equal as
    // strings.
    zeilen.sort();
    return zeilen.join('\n');
}

// An installed program's tree in a temporary folder: <prefix>/bin, the demo below
// <prefix>/share/zyklora/demo-panel, the user's home beside it.
class InstalliertesPanel : public ::testing::Test {
  protected:
    // Runs before each TEST_F, on a new fixture object. The user's panel folder is named in orte
    // but not created: that it does not exist yet is what makes the first waehlen() a first start.
    void SetUp() override {
        ASSERT_TRUE(wurzel_.isValid());
        prefix = wurzel_.filePath("usr");
        demo = prefix + "/share/zyklora/demo-panel";
        heim = wurzel_.filePath("home");
        QDir().mkpath(prefix + "/bin");
        QDir().mkpath(heim);
        schreiben(demo + "/Parameter/Panel.ini", "[Panel]\nMachines=2\n");
        schreiben(demo + "/Parameter/Line.ini", "[X7]\nTimes=1500\n");
        schreiben(demo + "/Texte/de.txt", "Panel.X=Zeile\n");
        schreiben(demo + "/Zyklora/Zyklora.ini", "[Footer]\n");
        // The length is given because the text holds a NUL: 15 characters, the NUL and "rest" make
        // 20 bytes. Without it the array would end after 15.
        schreiben(demo + "/Zyklora/Zyklora.mdb", QByteArray("SQLite format 3\0rest", 20));
        schreiben(demo + "/Standard/OK.wmf", "bild");
        // Links out of the demo, to a file and to a folder the user may read.
        schreiben(wurzel_.filePath("geheim/schluessel"), "geheim");
        QFile::link(wurzel_.filePath("geheim/schluessel"), demo + "/Texte/ar.txt");
        QFile::link(wurzel_.filePath("geheim"), demo + "/Verweis");
        orte.installierteDemo = demo;
        orte.benutzerOrdner = heim + "/.local/share/zyklora";
        orte.bauDemo = wurzel_.filePath("bau-demo");
        // A folder below one of these is refused as working folder. The demo lies in it, so it
        // serves as the source of a copy but is not worked on.
        orte.geschuetzt = {prefix + "/share"};
    }

    QTemporaryDir wurzel_;
    QString prefix, demo, heim;
    Panelordner::Orte orte;
};

TEST_F(InstalliertesPanel, ErsterStartKopiertDieDemoGanzUndDerNaechsteArbeitetAufDerKopie) {
    const QString vorher = baum(prefix);
    const Panelordner::Wahl erste = Panelordner::waehlen("", orte);
    ASSERT_TRUE(erste.fehler.isEmpty()) << erste.fehler.toStdString();
    EXPECT_EQ(erste.ordner, orte.benutzerOrdner);
    EXPECT_EQ(erste.kopiertAus, demo);
    for (const char* datei : {"Parameter/Panel.ini", "Parameter/Line.ini", "Texte/de.txt",
                              "Zyklora/Zyklora.ini", "Zyklora/Zyklora.mdb", "Standard/OK.wmf"})
        EXPECT_EQ(lesen(erste.ordner + "/" + datei), lesen(demo + "/" + datei)) << datei;
    EXPECT_FALSE(QFileInfo::exists(erste.ordner + "/Texte/ar.txt")) << "a link is not followed";
    EXPECT_FALSE(QFileInfo::exists(erste.ordner + "/Verweis"));
    // entryList sorts by name, so the expected list has to stay alphabetical. Comparing the whole
    // list also catches additional entries, hidden ones included.
    EXPECT_EQ(QDir(erste.ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Parameter", "Standard", "Texte", "Zyklora"}));
    const QString hinweise = erste.hinweise.join('\n');
    EXPECT_TRUE(hinweise.contains("copied to '" + orte.benutzerOrdner + "'")) << hinweise.toStdString();
    EXPECT_TRUE(hinweise.contains("not copied: Texte/ar.txt (a link)")) << hinweise.toStdString();
    EXPECT_TRUE(hinweise.contains("not copied: Verweis (a link)")) << hinweise.toStdString();
    EXPECT_TRUE(erste.nichtSchreibbar.isEmpty()) << erste.nichtSchreibbar.join('\n').toStdString();
    // Only the copy beside its siblings, no temporary folder; private to the user.
    EXPECT_EQ(QDir(heim + "/.local/share").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"zyklora"});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(erste.ordner).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(baum(prefix), vorher) << "the installed demo is left as it was";

    // What the panel wrote on the copy stays: the next start neither copies nor says anything.
    schreiben(erste.ordner + "/Parameter/Line.ini", "[X7]\nTimes=7000\n");
    // Line.ini was changed from Times=1500 to 7000 before this call. Another copy would bring 1500
    // back, so finding 7000 below proves that the existing folder was used as it was.
    const Panelordner::Wahl zweite = Panelordner::waehlen("", orte);
    EXPECT_EQ(zweite.ordner, orte.benutzerOrdner);
    EXPECT_TRUE(zweite.kopiertAus.isEmpty());
    EXPECT_TRUE(zweite.hinweise.isEmpty()) << zweite.hinweise.join('\n').toStdString();
    EXPECT_EQ(lesen(zweite.ordner + "/Parameter/Line.ini"), "[X7]\nTimes=7000\n");
}

TEST_F(InstalliertesPanel, OrdnerBeiDenInstalliertenDateienWerdenAbgelehnt) {
    QFile::link(demo, wurzel_.filePath("verweis-auf-demo"));
    struct Fall {
        const char* wie;
        QString option;
        QString umgebung;
        QString benutzerOrdner;
    };
    const QString eigener = orte.benutzerOrdner;
    // The first four paths are spelled differently but lead into the same demo, so links and ".."
    // must be resolved before comparing with the protected folder. The last case names no folder
    // and moves the user's own one below share instead.
    const std::vector<Fall> faelle = {
        {"--panel on the installed demo", demo, "", eigener},
        {"--panel on a folder in it", demo + "/Parameter", "", eigener},
        {"--panel through a link", wurzel_.filePath("verweis-auf-demo"), "", eigener},
        {"--panel written with ..", demo + "/../demo-panel/.", "", eigener},
        {"ZYKLORA_PANEL on the installed demo", "", demo, eigener},
        {"XDG_DATA_HOME below the share folder", "", "", prefix + "/share/zyklora"},
    };
    const QString vorher = baum(prefix);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wie);
        Panelordner::Orte o = orte;
        o.umgebung = f.umgebung;
        o.benutzerOrdner = f.benutzerOrdner;
        const Panelordner::Wahl w = Panelordner::waehlen(f.option, o);
        EXPECT_TRUE(w.ordner.isEmpty());
        EXPECT_TRUE(w.fehler.contains("lies in '" + prefix + "/share'")) << w.fehler.toStdString();
        // The message has to quote the path as it was given, not the resolved one. The order is
        // option, environment, user's folder; a case sets at most one of the first two.
        const QString genannt = !f.option.isEmpty() ? f.option : !f.umgebung.isEmpty() ? f.umgebung : f.benutzerOrdner;
        EXPECT_TRUE(w.fehler.contains("'" + genannt + "'")) << w.fehler.toStdString();
    }
    EXPECT_EQ(baum(prefix), vorher);
    EXPECT_FALSE(QFileInfo::exists(eigener)) << "nothing was copied for a refused folder";

    // The user's own folder and one given elsewhere are taken.
    Panelordner::Orte o = orte;
    o.umgebung = heim;
    EXPECT_EQ(Panelordner::waehlen("", o).ordner, heim);
    EXPECT_EQ(Panelordner::waehlen(heim, orte).ordner, heim);
}

TEST_F(InstalliertesPanel, EineKopieDieScheitertLaesstNichtsZurueck) {
    // A file the user cannot read: the copy stops there and leaves neither a half folder nor
    // its temporary one.
    const QString unlesbar = demo + "/Standard/OK.wmf";
    ASSERT_EQ(::chmod(QFile::encodeName(unlesbar).constData(), 0), 0);
    // QTemporaryDir opens its folder to the owner alone, so for another user the folders on the
    // way to the demo's files must be made passable. The home becomes writable for others, so that
    // the copy can begin there and the unreadable file is what stops it.
    for (const QString& p : {wurzel_.path(), prefix, prefix + "/share", prefix + "/share/zyklora", demo,
                             demo + "/Parameter", demo + "/Texte", demo + "/Zyklora", demo + "/Standard"})
        ::chmod(QFile::encodeName(p).constData(), 0755);
    ::chmod(QFile::encodeName(heim).constData(), 0777);
    const std::string antwort = alsGewoehnlicherBenutzer([&] {
        const Panelordner::Wahl w = Panelordner::waehlen("", orte);
        // Error and folder travel in one string with "|" between them; a "|" as last character
        // therefore means that the folder is empty.
        return (w.fehler + "|" + w.ordner).toStdString();
    });
    ::chmod(QFile::encodeName(unlesbar).constData(), 0644);
    // rfind limited to position 0 can match just at the start, so the result 0 means "begins
    // with", and more text may follow.
    EXPECT_EQ(antwort.rfind("the installed demo panel folder '" + demo.toStdString() +
                                "' can not be copied to '" + orte.benutzerOrdner.toStdString() +
                                "': '" + unlesbar.toStdString() + "' can not be read",
                            0),
              0u)
        << antwort;
    EXPECT_EQ(antwort.substr(antwort.size() - 1), "|") << "no folder chosen";
    EXPECT_EQ(QDir(heim + "/.local/share").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});
}

TEST(Panelorte, DerOrdnerDesBenutzersUndWasGeschuetztIst) {
    QTemporaryDir wurzel;
    const QString prefix = wurzel.filePath("opt/zyklora");
    QDir().mkpath(prefix + "/bin");
    // Unlike prefix, this bin folder gets no share/zyklora/demo-panel beside it, which is what
    // makes it a build here and not an installation.
    QDir().mkpath(wurzel.filePath("bau/bin"));
    QDir().mkpath(prefix + "/share/zyklora/demo-panel");
    struct Fall {
        const char* xdg;
        const char* heim;
        QString erwartet;
    };
    // A relative XDG_DATA_HOME counts as unset, as the XDG base directory rules demand, so the
    // third case ends in the same folder as the second.
    const std::vector<Fall> faelle = {
        {"/daten", "/home/anna", "/daten/zyklora"},
        {"", "/home/anna", "/home/anna/.local/share/zyklora"},
        {"relativ/daten", "/home/anna", "/home/anna/.local/share/zyklora"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.xdg);
        // Starts out empty, so the variables of the machine that runs the test play no part. An
        // empty xdg is left out altogether, not set to "".
        QProcessEnvironment umgebung;
        if (*f.xdg) umgebung.insert("XDG_DATA_HOME", f.xdg);
        umgebung.insert("HOME", f.heim);
        const Panelordner::Orte o = Panelordner::Orte::ermitteln(umgebung, prefix + "/bin", "/bau/demo");
        EXPECT_EQ(o.benutzerOrdner, f.erwartet);
        EXPECT_EQ(o.installierteDemo, prefix + "/share/zyklora/demo-panel");
        EXPECT_EQ(o.geschuetzt, (QStringList{"/usr/share", prefix + "/share"}));
        EXPECT_TRUE(o.umgebung.isEmpty());
    }
    QProcessEnvironment umgebung;
    umgebung.insert("ZYKLORA_PANEL", "/srv/panel");
    const Panelordner::Orte bau = Panelordner::Orte::ermitteln(umgebung, wurzel.filePath("bau/bin"), "/bau/demo");
    EXPECT_TRUE(bau.installierteDemo.isEmpty()) << "a build has no installed demo";
    EXPECT_EQ(bau.geschuetzt, QStringList{"/usr/share"});
    EXPECT_EQ(bau.umgebung, "/srv/panel");
    EXPECT_EQ(Panelordner::waehlen("", bau).fehler, "the panel folder '/srv/panel' does not exist");
}

TEST(PanelOptionen, EinLeererPanelordnerIstEinFehler) {
    const host::PanelOptionen o = host::PanelOptionen::lesen({"--panel", ""}, "");
    EXPECT_EQ(o.fehler, "option --panel needs a folder");
}

// The panel on a copy of the demo, run by an ordinary user with --state: what it cannot write
// is named once at start, on the page as well as on standard error.
TEST(Panelstart, EinOrdnerDenDasPanelNichtSchreibenKannWirdEinmalGenannt) {
    const passwd* niemand = getpwnam("nobody");
    ASSERT_NE(niemand, nullptr);
    // One state of the permissions and what must be named for it. In genannt "" stands for the
    // folder itself, which is why "no message" needs a mark of its own.
    struct Fall {
        const char* wie;
        bool ordnerFremd;  // the folder belongs to another user (in CI: root), 0755
        const char* nurLesbar;  // a file of the folder made read-only, or none
        QString genannt;  // relative to the folder; "-" for nothing
    };
    const std::vector<Fall> faelle = {
        {"the folder of another user", true, nullptr, ""},
        {"a read-only database", false, "Zyklora/Zyklora.mdb", "Zyklora/Zyklora.mdb"},
        {"a read-only change log", false, "Zyklora/Changes.db", "Zyklora/Changes.db"},
        {"all writable", false, nullptr, "-"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wie);
        QTemporaryDir arbeit;
        const QString panel = arbeit.filePath("panel");
        ASSERT_EQ(std::system(("cp -r '" + std::string(ZYKLORA_DEMO_DIR) + "' '" + panel.toStdString() + "'").c_str()), 0);
        QFile::remove(panel + "/zyklora-panel.log");
        QFile::remove(panel + "/Parameter/Users.ini");
        // The change log as the panel's first start leaves it, before the folder is handed over.
        ASSERT_EQ(plattform::Aenderungsdienst::oeffnen(panel.toStdString(), "Panel 1", 0)
                      ->unbrauchbar(),
                  "");
        ASSERT_TRUE(QFileInfo::exists(panel + "/Zyklora/Changes.db"));
        ::chmod(QFile::encodeName(arbeit.path()).constData(), 0777);
        const bool root = geteuid() == 0;
        // As root the copy belongs to root; handing it to nobody makes it the panel user's own.
        // The case of the foreign folder skips this, so root stays the owner.
        if (!f.ordnerFremd && root) {
            ASSERT_EQ(std::system(("chown -R nobody '" + panel.toStdString() + "'").c_str()), 0);
        }
        // Capital X gives the execute bit to folders but not to plain files that have none. Others
        // may read but not write, which is what binds nobody on a folder of root's.
        ASSERT_EQ(std::system(("chmod -R u+rwX,go+rX,go-w '" + panel.toStdString() + "'").c_str()), 0);
        // Without root the test's own user is the ordinary one: taking the write bits away
        // binds it as a foreign owner binds nobody.
        if (f.ordnerFremd && !root) {
            ASSERT_EQ(std::system(("chmod -R a-w '" + panel.toStdString() + "'").c_str()), 0);
        }
        // Has to follow the recursive chmod, which would give the owner's write bit back. Mode
        // 0444 takes it from the owner as well.
        if (f.nurLesbar != nullptr)
            ASSERT_EQ(::chmod(QFile::encodeName(panel + "/" + f.nurLesbar).constData(), 0444), 0);
        const std::string zustand = arbeit.filePath("state.json").toStdString();
        const std::string fehler = arbeit.filePath("stderr.txt").toStdString();
        // HOME and ZYKLORA_PANEL are changed so that the tester's own setup has no influence, and
        // offscreen needs no display. Standard error goes to a file. The pipe carries standard
        // output followed by the echoed exit code, so "0\n" also means that the panel printed
        // nothing there.
        const std::string befehl = "env -u ZYKLORA_PANEL HOME='" + arbeit.path().toStdString() +
                                   "' QT_QPA_PLATFORM=offscreen '" + ZYKLORA_PANEL_BINARY +
                                   "' --panel '" + panel.toStdString() + "' --state '" + zustand +
                                   "' 2>'" + fehler + "'; echo $?";
        const std::string code = alsGewoehnlicherBenutzer([&] {
            std::string text;
            FILE* rohr = popen(befehl.c_str(), "r");
            if (rohr == nullptr) return std::string("child: no popen");
            char puffer[64];
            for (std::size_t n; (n = fread(puffer, 1, sizeof puffer, rohr)) > 0;) text.append(puffer, n);
            pclose(rohr);
            return text;
        });
        // Gives the write bits back, so that the temporary folder can delete its content at the
        // end of the round.
        EXPECT_EQ(std::system(("chmod -R u+w '" + panel.toStdString() + "'").c_str()), 0);
        EXPECT_EQ(code, "0\n");
        const QString stderrText = QString::fromUtf8(lesen(QString::fromStdString(fehler)));
        QFile z(QString::fromStdString(zustand));
        ASSERT_TRUE(z.open(QIODevice::ReadOnly)) << stderrText.toStdString();
        const QJsonObject bericht = QJsonDocument::fromJson(z.readAll()).object();
        QStringList meldungen;
        for (const QJsonValue& m : bericht["messages"].toArray()) meldungen << m.toString();
        // In the demo's language (German): the folder is named in it.
        const QStringList ueberDenOrdner = meldungen.filter(panel);
        if (f.genannt == "-") {
            EXPECT_TRUE(ueberDenOrdner.isEmpty()) << meldungen.join('\n').toStdString();
            EXPECT_FALSE(stderrText.contains("can not be written")) << stderrText.toStdString();
            continue;
        }
        // Messages about other things are allowed, as the filter has dropped them. value(0) yields
        // an empty string on an empty list, so a missing message fails the checks below without a
        // crash.
        EXPECT_EQ(ueberDenOrdner.size(), 1) << meldungen.join('\n').toStdString();
        const QString teil = f.genannt.isEmpty() ? panel : panel + "/" + f.genannt;
        // The message names what can not be written, not only the folder it is in.
        EXPECT_TRUE(ueberDenOrdner.value(0).startsWith("Das Panel kann " + teil + " nicht") ||
                    ueberDenOrdner.value(0).startsWith("Das Panel kann " + teil + ", "))
            << ueberDenOrdner.value(0).toStdString();
        EXPECT_TRUE(stderrText.contains("the panel folder '" + panel + "' can not be written, entries will not be stored: '" + teil + "': Permission denied"))
            << stderrText.toStdString();
    }
}

}  // namespace
}  // namespace zyklora::test
