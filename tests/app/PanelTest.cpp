/*
 * Starts the panel program as a child process on prepared folders and judges it from outside: by
 * its exit code, its error output, the JSON it writes for --state, the picture for --screenshot
 * and its log. Settings have to lie in the folder before the start, and results are read after the
 * process has ended. Three tests leave this path: one decodes the demo pictures in the test
 * process, one watches a waiting panel through /proc, and one calls the option parser directly.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/host/PanelOptionen.h"
#include "platform/qt/QtBild.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/OhneRechte.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

// What one finished start left behind. The code is -1 when the process crashed, which cannot be
// mistaken for an exit code of the program, since those are not negative here. Both output streams
// are decoded as UTF-8.
struct Lauf {
    int code;
    QString ausgabe;
    QString fehler;
};

// Blocks until the process ends, for at most 60 s, and then collects both output streams at once.
// The environment is the test's own unless a caller passes another, so variables set in the shell
// reach the panel too.
Lauf panelStarten(const QStringList& argumente,
                  const QProcessEnvironment& umgebung = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.start(ZYKLORA_PANEL_BINARY, argumente);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A file that cannot be opened or parsed gives an empty object. Lookups in it yield 0, false, ""
// or an empty array, so a missing state shows in checks for a concrete value, while a check for an
// empty list holds on it as well.
QJsonObject zustandLesen(const std::string& datei) {
    QFile f(QString::fromStdString(datei));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Takes the first child with this name; a negative index accepts whichever comes first. Controls
// of one name are told apart by their index, as in kind(z, "Sollwert", 3). An entry without an
// index field reads as index 0. With no match the result is an empty object.
QJsonObject kind(const QJsonObject& zustand, const QString& name, int index = -1) {
    for (const QJsonValue& k : zustand["children"].toArray()) {
        QJsonObject o = k.toObject();
        if (o["name"].toString() == name && (index < 0 || o["index"].toInt() == index)) return o;
    }
    return {};
}

TEST(Panel, ZustandUndBildEinesPanelsMit1024Punkten) {
    Testpanel panel;
    panel.panelIni(1024);
    panel.schreiben("Parameter/Program.ini", "[Machine1]\nZykloraFormat3=2\n");
    panel.schreiben("Texte/de.txt", "@Zyklora.X7.0=Zeiten\n");
    panel.schreiben("Zyklora/Zyklora.ini",
                    "[Machine1]\nF1=TRUE\n[Footer]\nF1=Standard\\key1.gif\nF3=Standard\\pw\n");
    Presettabelle(panel.pfad("Zyklora/Zyklora.mdb")).anlegen(Presettabelle::maschine("X7"));
    Lauf lauf = panelStarten({"--panel", QString::fromStdString(panel.ordner()), "--state",
                              QString::fromStdString(panel.pfad("state.json")), "--screenshot",
                              QString::fromStdString(panel.pfad("page.png"))});
    ASSERT_EQ(lauf.code, 0) << lauf.fehler.toStdString();

    QJsonObject z = zustandLesen(panel.pfad("state.json"));
    EXPECT_EQ(z["schema"].toInt(), 1);
    // Page measures count 15 units per pixel: 1024 * 15 = 15360 and 768 * 15 = 11520, which agrees
    // with the 1024 x 768 screenshot checked further down.
    EXPECT_EQ(z["page"].toObject()["Width"].toDouble(), 15360);
    EXPECT_EQ(z["page"].toObject()["Height"].toDouble(), 11520);
    EXPECT_EQ(z["page"].toObject()["MaschinenBez"].toString(), "X7");
    EXPECT_EQ(z["page"].toObject()["OCXName"].toString(), "Zyklora");
    EXPECT_EQ(z["children"].toArray().size(), 102);
    EXPECT_EQ(z["footerKeys"].toArray().size(), 11);
    EXPECT_TRUE(z["errors"].toArray().isEmpty())
        << QJsonDocument(z["errors"].toArray()).toJson().toStdString();

    QJsonObject b1 = kind(z, "Beschriftung", 1);
    EXPECT_EQ(b1["left"].toDouble(), 120);
    EXPECT_EQ(b1["top"].toDouble(), 1875);
    EXPECT_EQ(b1["width"].toDouble(), 5415);
    EXPECT_EQ(b1["height"].toDouble(), 405);
    EXPECT_EQ(b1["fontClass"].toString(), "LSU13");
    EXPECT_EQ(b1["font"].toObject()["size"].toDouble(), 13);
    QJsonObject fuss = kind(z, "Fußzeile");
    // The footer ends exactly at the lower edge of the page: 10305 + 1215 = 11520. It is as wide
    // as the page, 15360.
    EXPECT_EQ(fuss["height"].toDouble(), 1215);
    EXPECT_EQ(fuss["top"].toDouble(), 10305);
    EXPECT_EQ(fuss["width"].toDouble(), 15360);
    EXPECT_EQ(kind(z, "Überschrift1")["font"].toObject()["size"].toDouble(), 19);
    EXPECT_EQ(kind(z, "Überschrift1")["text"].toString(), "Zeiten");
    EXPECT_EQ(kind(z, "Sollwert", 1)["font"].toObject()["size"].toDouble(), 11);
    EXPECT_EQ(kind(z, "Sollwert", 3)["width"].toDouble(), 756);
    EXPECT_EQ(kind(z, "Istwert", 36)["visible"].toBool(), false);

    QImage bild(QString::fromStdString(panel.pfad("page.png")));
    EXPECT_EQ(bild.size(), QSize(1024, 768));

    // The folder has one text only: every other key the page asks for is noted, once.
    int notiert = 0;
    // Each comparison adds 0 or 1, so notiert is the number of exactly equal notes; 2 would mean
    // that the same missing key was noted twice.
    for (const QJsonValue& n : z["notes"].toArray())
        notiert += n.toString() == "no de text for the key '@Zyklora.X7.15'";
    EXPECT_EQ(notiert, 1);
}

TEST(Panel, OhneEinstellungenLaeuftEsMitDenVorgaben) {
    // The test puts no settings into the folder, so the values below are the program's own
    // defaults, and exit code 0 shows that missing settings do not stop it.
    Testpanel panel;
    Lauf lauf = panelStarten({"--panel", QString::fromStdString(panel.ordner()), "--state",
                              QString::fromStdString(panel.pfad("state.json"))});
    ASSERT_EQ(lauf.code, 0) << lauf.fehler.toStdString();
    QJsonObject z = zustandLesen(panel.pfad("state.json"));
    EXPECT_EQ(z["page"].toObject()["Aufloesung"].toInt(), 1280);
    EXPECT_EQ(z["page"].toObject()["MaschinenBez"].toString(), "M1");
    EXPECT_FALSE(z["page"].toObject()["Mit3DD"].toBool());
    bool hinweis = false;
    for (const QJsonValue& n : z["notes"].toArray()) hinweis |= n.toString().contains("Panel.ini");
    EXPECT_TRUE(hinweis) << "the missing settings are noted";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(panel.pfad("zyklora-panel.log"))));
}

TEST(Panel, DemoOrdnerZeigtMaschineX7MitDenUeberschriften) {
    // This folder just receives the state file. No --panel is passed, so the program chooses its
    // folder itself, and "panel" in the state tells which one it took.
    Testpanel ziel;
    Lauf lauf = panelStarten({"--state", QString::fromStdString(ziel.pfad("state.json"))});
    ASSERT_EQ(lauf.code, 0) << lauf.fehler.toStdString();
    QJsonObject z = zustandLesen(ziel.pfad("state.json"));
    EXPECT_EQ(z["panel"].toString(), QDir(ZYKLORA_DEMO_DIR).absolutePath());
    EXPECT_EQ(z["page"].toObject()["MaschinenBez"].toString(), "X7");
    EXPECT_EQ(z["page"].toObject()["Mit3DD"].toBool(), true);
    EXPECT_EQ(z["page"].toObject()["ZeilenFormat"].toArray()[2].toInt(), 2);
    EXPECT_EQ(z["page"].toObject()["ZeilenFormat"].toArray()[4].toInt(), 3);
    EXPECT_EQ(kind(z, "Überschrift2")["text"].toString(), "Zähler X7");
    EXPECT_TRUE(z["errors"].toArray().isEmpty());
    EXPECT_TRUE(z["messages"].toArray().isEmpty()) << "the demo folder is complete";
    EXPECT_TRUE(z["notes"].toArray().isEmpty()) << "every text the page asks for is there";
    // A key without a picture is legal and skipped. For the others a name is not enough: the file
    // behind it must have been loaded as well.
    for (const QJsonValue& k : z["footerKeys"].toArray()) {
        const QJsonObject taste = k.toObject();
        if (!taste["picture"].toString().isEmpty()) {
            EXPECT_TRUE(taste["pictureLoaded"].toBool())
                << taste["picture"].toString().toStdString();
        }
    }
}

TEST(Panel, DieBilderDesDemoOrdnersSindEchteGifBmpUndWmfDateien) {
    const QDir standard(QDir(ZYKLORA_DEMO_DIR).filePath("Standard"));
    for (const char* w : {"800", "1024", "1280"}) {
        for (const QString& name :
             {QString("F_Exit_%1.gif"), QString("F_engine_%1.gif"), QString("pw5_%1.gif"),
              QString("empty_%1.gif"), QString("Machinesymbol_AB_%1.gif")}) {
            QFile f(standard.filePath(name.arg(w)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QByteArray daten = f.readAll();
            EXPECT_TRUE(daten.startsWith("GIF89a")) << f.fileName().toStdString();
            QImage bild = QImage::fromData(daten, "GIF");
            ASSERT_FALSE(bild.isNull())
                << "Qt's own reader decodes our GIF: " << f.fileName().toStdString();
            // qRgb carries alpha 255, so the comparison also demands an opaque corner; a
            // transparent grey would fail.
            EXPECT_EQ(bild.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0)) << "the keys' grey, exactly";
        }
        QImage hintergrund(standard.filePath(QString("service_%1.bmp").arg(w)), "BMP");
        EXPECT_EQ(hintergrund.width(), QString(w).toInt());
    }
    // An icon with its own colours: the exit door is brown, the arrow red.
    QImage tuer(standard.filePath("F_Exit_1280.gif"));
    EXPECT_GT(qRed(tuer.pixel(tuer.width() * 3 / 10, tuer.height() / 2)), 100);

    for (const char* name : {"OK.wmf", "ESC.wmf"}) {
        auto bild = plattform::QtBild::laden(standard.filePath(name).toStdString());
        ASSERT_NE(bild, nullptr) << name;
        const QImage& b = dynamic_cast<plattform::QtBild&>(*bild).bild();
        EXPECT_EQ(b.size(), QSize(64, 64)) << "64 units at 96 per inch";
        // The point lies at mid height, 22 pixels left of the centre at 32, and still inside the
        // circle. Which channel must be strong depends on the file: green for OK, red for ESC.
        const QColor rand = b.pixelColor(10, 32);
        EXPECT_GT(std::string(name) == "OK.wmf" ? rand.green() : rand.red(), 150) << name;
        EXPECT_EQ(qAlpha(b.pixel(0, 0)), 0) << "outside the circle nothing is drawn";
    }
    // A readable file that is no picture must give nullptr instead of an empty picture. The path
    // leaves Standard through ".." to reach the demo's settings.
    EXPECT_EQ(plattform::QtBild::laden(standard.filePath("../Parameter/Panel.ini").toStdString()),
              nullptr);
}

TEST(Panel, DerDemoOrdnerBeiDenDreiAufloesungen) {
    for (int breite : {1280, 1024, 800}) {
        SCOPED_TRACE(breite);
        Testpanel kopie;
        // Each width gets a fresh copy because its settings are changed; the demo folder itself
        // stays as it is. The recursive option brings the nested folders along.
        std::filesystem::copy(ZYKLORA_DEMO_DIR, kopie.ordner(),
                              std::filesystem::copy_options::recursive);
        // Replaces 15 characters, the length of "Resolution=1280", and keeps the rest of the file.
        // The demo must contain exactly this text: otherwise find returns npos and replace throws
        // std::out_of_range.
        kopie.schreiben("Parameter/Panel.ini",
                        kopie.lesen("Parameter/Panel.ini")
                            .replace(kopie.lesen("Parameter/Panel.ini").find("Resolution=1280"), 15,
                                     "Resolution=" + std::to_string(breite)));
        Lauf lauf = panelStarten({"--panel", QString::fromStdString(kopie.ordner()), "--screenshot",
                                  QString::fromStdString(kopie.pfad("page.png")), "--state",
                                  QString::fromStdString(kopie.pfad("state.json"))});
        ASSERT_EQ(lauf.code, 0) << lauf.fehler.toStdString();
        QImage bild(QString::fromStdString(kopie.pfad("page.png")));
        EXPECT_EQ(bild.width(), breite);
        QJsonObject z = zustandLesen(kopie.pfad("state.json"));
        EXPECT_TRUE(z["errors"].toArray().isEmpty());
        EXPECT_TRUE(z["messages"].toArray().isEmpty());
        EXPECT_EQ(kind(z, "Beschriftung", 1)["text"].toString(), "Vorwärmen");
        EXPECT_EQ(kind(z, "Sollwert", 3)["text"].toString(), "1.5") << "90 000 ms in minutes";
        EXPECT_FALSE(kind(z, "Sollwert", 3)["enabled"].toBool())
            << "level 1 is above the start level 0";
        EXPECT_EQ(kind(z, "Sollwert", 1)["upperLimit"].toString(), "120.000");
        // Key 11 carries the F_Exit picture, whose file name must follow the width of the run: at
        // 1024 it is Standard\F_Exit_1024.gif.
        for (const QJsonValue& k : z["footerKeys"].toArray())
            if (k.toObject()["key"].toInt() == 11) {
                EXPECT_EQ(k.toObject()["picture"].toString(),
                          QString("Standard\\F_Exit_%1.gif").arg(breite));
                EXPECT_TRUE(k.toObject()["pictureLoaded"].toBool());
            }
    }
}

TEST(Panel, EineAndereAufloesungGibtDieVorgabeUndEinenHinweis) {
    Testpanel panel;
    // 1152 is a well-formed number but none of the three accepted widths, so this reaches the
    // handling of an unsupported value, not that of a missing file.
    panel.schreiben("Parameter/Panel.ini", "[Panel]\nResolution=1152\n");
    Lauf lauf = panelStarten({"--panel", QString::fromStdString(panel.ordner()), "--state",
                              QString::fromStdString(panel.pfad("state.json")), "--screenshot",
                              QString::fromStdString(panel.pfad("page.png"))});
    ASSERT_EQ(lauf.code, 0) << lauf.fehler.toStdString();
    // The page for 1280 is 1024 high, not 960 as the 4:3 ratio of 1024 x 768 would suggest.
    EXPECT_EQ(QImage(QString::fromStdString(panel.pfad("page.png"))).size(), QSize(1280, 1024));
    QJsonObject z = zustandLesen(panel.pfad("state.json"));
    EXPECT_EQ(z["page"].toObject()["Aufloesung"].toInt(), 1280);
    bool hinweis = false;
    for (const QJsonValue& n : z["notes"].toArray())
        hinweis |= n.toString().contains("Resolution='1152' is not 800, 1024 or 1280");
    EXPECT_TRUE(hinweis) << QJsonDocument(z["notes"].toArray()).toJson().toStdString();
    EXPECT_NE(panel.lesen("zyklora-panel.log").find("Resolution='1152'"), std::string::npos);
}

TEST(Panel, FalscheAufrufeEndenMitEinerMeldung) {
    // Each case pairs the arguments with a part of the expected error text: an unknown option, an
    // option whose value is missing, and a folder that does not exist.
    const std::pair<QStringList, const char*> faelle[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--state"}, "option --state needs a value"},
        {{"--panel", "/nonexistent/zyklora", "--state", "/tmp/x.json"}, "does not exist"},
    };
    for (const auto& [argumente, text] : faelle) {
        Lauf lauf = panelStarten(argumente);
        EXPECT_EQ(lauf.code, 2) << argumente.join(' ').toStdString();
        EXPECT_TRUE(lauf.fehler.contains(text)) << lauf.fehler.toStdString();
    }
}

// The panel is not dumpable from its start: its /proc files are root's, not its user's, so that
// no other process of that user reads its memory and a crash writes no core image. Seen as an
// ordinary user (root reads everything), on the panel waiting for a password on its standard
// input (--set-password), the first of its modes that holds one.
TEST(Panel, IstNichtDumpbarUndSeinSpeicherFuerSeinenBenutzerZu) {
    // The lambda reports through a string and holds no gtest checks; the one comparison follows
    // after it. The ways out have different texts, so a failure names the stage it came from.
    const std::string ergebnis = alsGewoehnlicherBenutzer([] {
        char ordner[] = "/tmp/zyklora-dump-XXXXXX";
        // The write end stays open until the panel has been killed: its read on standard input
        // then keeps waiting for the password, while a closed pipe would give it end of file.
        int rohr[2];
        if (::mkdtemp(ordner) == nullptr || ::pipe(rohr) != 0) return std::string("no folder or pipe");
        // Until the exec the child does nothing but redirect its streams. If execl returns, _exit
        // leaves without running the test program's own exit handlers.
        const pid_t panel = ::fork();
        if (panel == 0) {
            ::dup2(rohr[0], STDIN_FILENO);
            const int nichts = ::open("/dev/null", O_WRONLY);
            ::dup2(nichts, STDOUT_FILENO);
            ::dup2(nichts, STDERR_FILENO);
            ::execl(ZYKLORA_PANEL_BINARY, ZYKLORA_PANEL_BINARY, "--panel", ordner,
                    "--set-password", "niemand", "1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(rohr[0]);
        const std::string proc = "/proc/" + std::to_string(panel);
        // Until the exec the child is not dumpable as any process that gave up root: the
        // panel's own arguments tell that it runs.
        auto laeuft = [&proc] {
            // cmdline holds the arguments separated by NUL bytes. Reading it through iterators
            // keeps them in the string, so find also sees the arguments after the first.
            std::ifstream ein(proc + "/cmdline", std::ios::binary);
            const std::string argumente((std::istreambuf_iterator<char>(ein)), {});
            return argumente.find("--set-password") != std::string::npos;
        };
        // This answer stands when the loop runs out: 2000 rounds of 5 ms are the 10 s it speaks
        // of.
        std::string antwort = "its /proc files stayed its user's for 10 s";
        for (int i = 0; i < 2000; ++i) {
            struct stat st {};
            // The arguments are asked first, and the owner of mem counts once they match. Owner 0
            // on a process that runs as an ordinary user is how the kernel shows that it is not
            // dumpable.
            if (laeuft() && ::stat((proc + "/mem").c_str(), &st) == 0 && st.st_uid == 0) {
                const int mem = ::open((proc + "/mem").c_str(), O_RDONLY);
                antwort = mem < 0 ? "root's, memory closed" : "root's, but its memory opens";
                if (mem >= 0) ::close(mem);
                break;
            }
            // With WNOHANG waitpid returns 0 while the panel runs, so the wait is cut short just
            // when it has exited, for example with 127 after a failed exec.
            int status = 0;
            if (::waitpid(panel, &status, WNOHANG) == panel) {
                antwort = "the panel ended before";
                break;
            }
            ::usleep(5000);
        }
        ::kill(panel, SIGKILL);
        ::waitpid(panel, nullptr, 0);
        ::close(rohr[1]);
        ::rmdir(ordner);
        return antwort;
    });
    EXPECT_EQ(ergebnis, "root's, memory closed");
}

TEST(PanelOptionen, LiestDieOptionen) {
    using host::PanelOptionen;
    // The second argument is the folder used when --panel is absent: here the result is /p, with
    // the empty list further down it is /demo.
    PanelOptionen o = PanelOptionen::lesen(
        {"--panel", "/p", "--state", "s.json", "--screenshot", "b.png"}, "/demo");
    EXPECT_EQ(o.panelOrdner, "/p");
    EXPECT_EQ(o.zustand, "s.json");
    EXPECT_EQ(o.screenshot, "b.png");
    EXPECT_TRUE(o.ohneBediener());
    EXPECT_TRUE(o.fehler.isEmpty());
    PanelOptionen vorgabe = PanelOptionen::lesen({}, "/demo");
    EXPECT_EQ(vorgabe.panelOrdner, "/demo");
    EXPECT_FALSE(vorgabe.ohneBediener());
}

}  // namespace
}  // namespace zyklora::test
