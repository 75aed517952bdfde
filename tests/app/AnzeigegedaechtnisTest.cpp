/*
 * Starts the real panel binary as a child process, kills it, starts it again and checks on which
 * machine and in which language it comes up. What the panel did is read from outside: the key goes
 * in over VNC, the result is found in the state file and in the panel's log. The run helper holds
 * the two folders and the port for a whole test, so a second start meets the state the first one
 * left behind. A run has to be up before a key can be sent, and stopped before the next start. The
 * last two tests need no process and call the state classes directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include "app/host/Anzeigegedaechtnis.h"
#include "app/host/VncEinstellungen.h"
#include "tests/fixtures/Fernsichtpanel.h"
#include "tests/fixtures/Testpanel.h"
#include "tests/fixtures/VncBetrachter.h"

namespace zyklora::test {
namespace {

using host::Anzeigegedaechtnis;

constexpr uint32_t TasteF9 = 0xFFC6;  // the footer's key 9: the next machine

// The panel as an operator runs it, through its real start: its own process on a panel folder
// (a copy of the demo), without a display (served over VNC), its state in a temporary folder.
struct Bedienerlauf {
    Testpanel panel;
    QTemporaryDir zustand;
    // Declared after the temporary folder, so it is destroyed before that folder is removed; the
    // destructor has stopped the panel by then.
    QProcess prozess;
    // Picked once per object: a restarted panel serves on the same port, and the viewer finds it
    // there.
    quint16 port = fernsicht::freierPort();

    // ASSERT_ returns from its function and cannot stand in a constructor, so a failed copy is
    // only recorded here and the test goes on to its first start.
    Bedienerlauf() {
        EXPECT_EQ(fernsicht::demoMitBetrachtern(ZYKLORA_DEMO_DIR, panel.ordner()), "");
        prozess.setProcessEnvironment(fernsicht::ohneBildschirm(zustand.path(), port));
    }
    ~Bedienerlauf() { stoppen(); }

    // Must name the same state folder and panel folder as the child process, or the tests would
    // look at a different file than the panel writes.
    Anzeigegedaechtnis gedaechtnis() const {
        return Anzeigegedaechtnis(QDir(zustand.path()).filePath("zyklora"),
                                  QString::fromStdString(panel.ordner()));
    }
    std::string datei() const { return gedaechtnis().datei().toStdString(); }
    // A missing file reads as an empty string, so callers can poll before the first write and can
    // also check that nothing was written.
    std::string gemerkt() const {
        QFile f(gedaechtnis().datei());
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // True once the panel reports on standard output that it is serving. Output is collected over
    // the rounds because the line may arrive in pieces; an early exit ends the wait before the 20
    // seconds are over.
    bool starten() {
        prozess.start(ZYKLORA_PANEL_BINARY, {"--panel", QString::fromStdString(panel.ordner())});
        QElapsedTimer t;
        t.start();
        QString ausgabe;
        while (t.elapsed() < 20000 && !ausgabe.contains("serving the panel over VNC")) {
            if (prozess.state() == QProcess::NotRunning) break;
            prozess.waitForReadyRead(100);
            ausgabe += QString::fromUtf8(prozess.readAllStandardOutput());
        }
        return ausgabe.contains("serving the panel over VNC");
    }
    // As a power cut ends it: nothing of the panel's runs any more.
    void stoppen() {
        // Lets a test stop the panel itself and the destructor call this again.
        if (prozess.state() == QProcess::NotRunning) return;
        // The process gets no chance to save on its way out, so whatever the next start finds was
        // written when the machine changed.
        prozess.kill();
        // The same QProcess can only be started again once the old process has ended.
        prozess.waitForFinished(5000);
    }
    // The operator's F9; true once the state says `erwartet` (lines "Machine=…", "Language=…").
    bool naechsteMaschine(const std::string& erwartet) {
        // The connection lasts for this call only; each key press logs in afresh.
        VncBetrachter anna;
        std::string fehler;
        if (!anna.verbinden(fernsicht::anmeldung(port, zustand.path(), "anna", "geheim"), fehler)) {
            ADD_FAILURE() << fehler;
            return false;
        }
        anna.aufUpdateWarten(5000);
        anna.taste(TasteF9);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && gemerkt().find(erwartet) == std::string::npos) anna.lesen(50);
        // The text is matched as one piece, so the machine line must be followed directly by the
        // language line.
        return gemerkt().find(erwartet) != std::string::npos;
    }
    std::string protokoll() const { return panel.lesen("zyklora-panel.log"); }
};

TEST(Anzeigegedaechtnis, NachEinemStromausfallZeigtDasPanelDieMaschineVonZuletzt) {
    Bedienerlauf lauf;
    ASSERT_TRUE(lauf.starten());
    EXPECT_EQ(lauf.gemerkt(), "") << "nothing is written before anything changed";
    ASSERT_TRUE(lauf.naechsteMaschine("Machine=2\nLanguage=de\n")) << lauf.gemerkt();
    // The state holds the resolved path, which can differ from the panel's own name for its folder
    // when a link lies on the way.
    EXPECT_NE(
        lauf.gemerkt().find("Folder=" + std::filesystem::canonical(lauf.panel.ordner()).string()),
        std::string::npos)
        << lauf.gemerkt();
    // The mask keeps the nine read, write and execute bits; equality then means that group and
    // others have no access at all.
    EXPECT_EQ(std::filesystem::status(lauf.datei()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    lauf.stoppen();

    ASSERT_TRUE(lauf.starten());
    EXPECT_NE(lauf.protokoll().find("shows machine 2 in 'de' as shown last"), std::string::npos)
        << lauf.protokoll();
    // From machine 2 the next one is 1: the panel started on 2.
    EXPECT_TRUE(lauf.naechsteMaschine("Machine=1\nLanguage=de\n")) << lauf.gemerkt();
    lauf.stoppen();

    // A language shown last: the panel starts in it and keeps it at the next change.
    std::string fehler;
    // Written while the panel is stopped, so that the next start reads it. The log text looked for
    // below names 'ar' and cannot be met by the earlier start in 'de'.
    ASSERT_TRUE(lauf.gedaechtnis().schreiben({2, "ar"}, fehler)) << fehler;
    ASSERT_TRUE(lauf.starten());
    EXPECT_NE(lauf.protokoll().find("shows machine 2 in 'ar' as shown last"), std::string::npos);
    EXPECT_TRUE(lauf.naechsteMaschine("Machine=1\nLanguage=ar\n")) << lauf.gemerkt();
}

TEST(Anzeigegedaechtnis, EinUnbrauchbarerStandWirdNichtGenommenUndGenannt) {
    // The hints are parts of the log line, searched for as substrings; machine and language are
    // judged separately, and each row has one unusable value.
    const struct {
        int maschine;
        const char* sprache;
        const char* hinweis;
    } faelle[] = {
        {7, "en", "machine 7 shown last is not one of Machines=2; machine 1 is shown"},
        {0, "en", "machine 0 shown last is not one of Machines=2"},
        {2, "fr", "the language 'fr' shown last has no table in the panel folder; 'de' is shown"},
        {2, "../Parameter/Panel", "the language '../Parameter/Panel' shown last has no table"},
        // A table is there (Texte/sub/en.txt), but a language is a plain code, not a path.
        {2, "sub/en", "the language 'sub/en' shown last has no table"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.maschine) + " " + f.sprache);
        // A new run per row, so neither log lines nor state carry over from the row before.
        Bedienerlauf lauf;
        lauf.panel.schreiben("Texte/sub/en.txt", "Panel.Title=Presets\n");
        std::string fehler;
        // The store has to accept these values as they are; they are judged when the panel starts.
        ASSERT_TRUE(lauf.gedaechtnis().schreiben({f.maschine, f.sprache}, fehler)) << fehler;
        ASSERT_TRUE(lauf.starten());
        EXPECT_NE(lauf.protokoll().find(f.hinweis), std::string::npos) << lauf.protokoll();
        // What was usable is taken, the rest comes from Panel.ini (machine 1, German).
        const bool maschineGut = f.maschine >= 1 && f.maschine <= 2;
        // Row {7, "en"} starts on machine 1 in English, and F9 gives 1 % 2 + 1 = 2. Row {2, "fr"}
        // starts on machine 2 in German, and F9 wraps to 2 % 2 + 1 = 1.
        const int gezeigt = maschineGut ? f.maschine : 1;
        const std::string sprache = std::string(f.sprache) == "en" ? "en" : "de";
        EXPECT_TRUE(lauf.naechsteMaschine("Machine=" + std::to_string(gezeigt % 2 + 1) +
                                          "\nLanguage=" + sprache + "\n"))
            << lauf.gemerkt();
    }
}

TEST(Anzeigegedaechtnis, EinLaufFuerBerichtOderBildBleibtBeiDenEinstellungen) {
    Bedienerlauf lauf;
    std::string fehler;
    ASSERT_TRUE(lauf.gedaechtnis().schreiben({2, "en"}, fehler)) << fehler;
    // Compared after both options: such a run must not rewrite the state either.
    const std::string vorher = lauf.gemerkt();
    for (const char* option : {"--state", "--screenshot"}) {
        SCOPED_TRACE(option);
        const QString ausgabe = QString::fromStdString(lauf.panel.pfad("ausgabe"));
        QProcess p;
        p.setProcessEnvironment(fernsicht::ohneBildschirm(lauf.zustand.path(), lauf.port));
        p.start(ZYKLORA_PANEL_BINARY,
                {"--panel", QString::fromStdString(lauf.panel.ordner()), option, ausgabe});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Only this option's output is parsed as JSON; for the picture the exit code, state and
        // log are checked.
        if (std::string(option) == "--state") {
            QFile f(ausgabe);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QJsonObject seite =
                QJsonDocument::fromJson(f.readAll()).object()["page"].toObject();
            EXPECT_EQ(seite["MaschinenBez"].toString(), "X7") << "the machine of Panel.ini";
            EXPECT_EQ(seite["Arabisch"].toBool(), false);
        }
        EXPECT_EQ(lauf.gemerkt(), vorher);
        EXPECT_EQ(lauf.protokoll().find("as shown last"), std::string::npos);
    }
}

TEST(Anzeigegedaechtnis, JederPanelordnerHatSeinenEigenenStand) {
    Testpanel a, b;
    QTemporaryDir zustand;
    const QString ordnerA = QString::fromStdString(a.ordner());
    Anzeigegedaechtnis ga(zustand.path(), ordnerA),
        gb(zustand.path(), QString::fromStdString(b.ordner()));
    EXPECT_NE(ga.datei(), gb.datei());
    // One folder, however it is named: with a trailing "/.", through a link.
    const std::string verweis = b.pfad("zu-a");
    std::filesystem::create_directory_symlink(a.ordner(), verweis);
    EXPECT_EQ(Anzeigegedaechtnis(zustand.path(), ordnerA + "/.").datei(), ga.datei());
    EXPECT_EQ(Anzeigegedaechtnis(zustand.path(), QString::fromStdString(verweis)).datei(),
              ga.datei());
    std::string fehler, hinweis;
    ASSERT_TRUE(ga.schreiben({2, "ar"}, fehler)) << fehler;
    // No state at all is no fault: false with an empty hint. A file that is there but belongs to
    // another folder gives false with a reason, as checked at the end.
    EXPECT_FALSE(gb.lesen(hinweis)) << "b has shown nothing yet";
    EXPECT_EQ(hinweis, "");
    const auto stand = ga.lesen(hinweis);
    ASSERT_TRUE(stand);
    EXPECT_EQ(stand->maschine, 2);
    EXPECT_EQ(stand->sprache, "ar");
    // A file of another folder in its place (names that met) is not a's state.
    std::filesystem::copy_file(ga.datei().toStdString(), gb.datei().toStdString());
    EXPECT_FALSE(gb.lesen(hinweis));
    EXPECT_NE(hinweis.find("is not one of the folder"), std::string::npos) << hinweis;
}

TEST(Zustandsordner, NurEinAbsoluterOrtNieDerLaufendeOrdner) {
    // The expected fallback comes from the account database, since HOME is unusable in the last
    // two rows.
    const passwd* konto = ::getpwuid(::getuid());
    ASSERT_NE(konto, nullptr);
    const QString eigenes = QDir(QFile::decodeName(konto->pw_dir)).filePath(".local/state/zyklora");
    // A null pointer leaves the variable unset, while "" sets it to an empty value; both must lead
    // to the home folder, as must a relative path.
    const struct {
        const char* xdg;
        const char* heim;
        QString erwartet;
    } faelle[] = {
        {"/var/lib/panel", "/home/anna", "/var/lib/panel/zyklora"},
        {nullptr, "/home/anna", "/home/anna/.local/state/zyklora"},
        {"relativ/state", "/home/anna", "/home/anna/.local/state/zyklora"},
        // Run from /usr/share with an empty or relative HOME: the account's home, never a
        // folder below the one the panel was started in.
        {nullptr, "", eigenes},
        {"", "relativ", eigenes},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.xdg ? f.xdg : "(unset)") + " / " + f.heim);
        // Built from nothing and passed in, so the variables of the test's own process play no
        // part.
        QProcessEnvironment umgebung;
        if (f.xdg != nullptr) umgebung.insert("XDG_STATE_HOME", f.xdg);
        umgebung.insert("HOME", f.heim);
        const QString ordner = host::VncEinstellungen::vorgabeZustandsOrdner(umgebung);
        EXPECT_EQ(ordner.toStdString(), f.erwartet.toStdString());
        EXPECT_FALSE(QDir::isRelativePath(ordner));
    }
}

}  // namespace
}  // namespace zyklora::test
