/*
 * Checks two stores on real files in a temporary folder: the viewers file, which gives a name a
 * role by password, and the TLS key and certificate pair. A test typically writes a file, puts it
 * into a good or bad state, calls the store and then compares the result, the error text, the
 * file's content and its mode. The small helpers for reading, writing, modes and folder listings
 * are shared by both groups, as is the fixture, which also sets the process umask. The refusal
 * tests look at the disk afterwards too, because a refused call must leave it as it was. Two tests
 * drop to an ordinary user and need to be started as root. The certificate is also proven by a
 * handshake between two threads.
 */
#include <gtest/gtest.h>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "app/host/Benutzerdatei.h"
#include "app/host/Passwortpruefung.h"
#include "app/host/VncZertifikat.h"
#include "app/host/VncZugang.h"
#include "tests/fixtures/OhneRechte.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using host::VncRolle;
using host::VncZertifikat;
using host::VncZugang;

// A file that can not be opened gives "", the same as an empty one. It reads through a link, so
// for a link the text is that of its target.
std::string lesen(const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

// The inner block closes the stream, so the text is on disk before the mode is set and before a
// store reads it. The mode is set with chmod because umask 0 would leave a new file open to
// others. A failed ASSERT leaves only this helper; the calling test runs on.
void schreiben(const std::string& pfad, const std::string& text, mode_t modus) {
    {
        std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
        aus << text;
    }
    ASSERT_EQ(::chmod(pfad.c_str(), modus), 0) << pfad;
}

// Uses lstat, so a link shows its own mode and not that of its target; the link test relies on
// this. The mask drops the file type, so a regular file of mode 0600 gives exactly 0600. A missing
// file gives 0.
unsigned modus(const std::string& pfad) {
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The salt is random, so two calls with one password give different texts. A test that compares
// lines later has to keep the result instead of calling again. EXPECT stands here because ASSERT
// can not be used in a function that returns a value.
std::string hashVon(const std::string& passwort) {
    char hash[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str(hash, passwort.data(), passwort.size(),
                                crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    return hash;
}

// A set, since the order of a directory listing is not defined. Names of every kind of entry are
// taken, so a leftover temporary or lock file shows up in a comparison.
std::set<std::string> inhalt(const std::string& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename());
    return namen;
}

// A temporary panel folder with its Parameter folder, under umask 0: a mode the code does not
// set itself shows.
class Umgebung : public ::testing::Test {
  protected:
    // sodium_init gives 1 when it has run already, which happens from the second test on, so only
    // a negative value is a failure. The umask is set before the folder is made: Parameter
    // therefore gets mode 0777, which the certificate test expects to find unchanged.
    Umgebung() {
        EXPECT_GE(sodium_init(), 0);
        alteMaske_ = ::umask(0);
        fs::create_directory(pfad("Parameter"));
    }
    // The umask belongs to the whole process, so it is put back for whatever runs after this test.
    ~Umgebung() override { ::umask(alteMaske_); }
    std::string pfad(const std::string& name) const {
        return ordner_.path().toStdString() + "/" + name;
    }

    // Must stay declared above datei: members are initialised in this order, and the initialiser
    // of datei calls pfad(), which reads this folder's path.
    QTemporaryDir ordner_;
    const std::string datei = pfad("Parameter/Viewers.ini");

  private:
    mode_t alteMaske_;
};

using Zugang = Umgebung;

TEST_F(Zugang, BedienenUndZuschauenNurMitDemEigenenPasswort) {
    VncZugang zugang(datei);
    std::string fehler;
    ASSERT_TRUE(zugang.setzen("anna", "Anna pw 1", VncRolle::Bedienen, fehler)) << fehler;
    ASSERT_TRUE(zugang.setzen("bert", "bert-pw", VncRolle::Zuschauen, fehler)) << fehler;
    EXPECT_EQ(modus(datei), 0600u);
    const std::string text = lesen(datei);
    EXPECT_EQ(text.find("Anna pw 1"), std::string::npos) << text;
    // "anna=operate:" is 13 characters long, so the hash begins 13 after this position and ends
    // before the next newline. With the line at 0 and its newline at 110, that is 97 characters
    // from 13 on.
    const std::size_t anna = text.find("anna=operate:$argon2id$");
    ASSERT_NE(anna, std::string::npos) << text;
    // The newline in the pattern ties the entry to the start of a line of its own, after another
    // line.
    ASSERT_NE(text.find("\nbert=view:$argon2id$"), std::string::npos) << text;
    // The cost the users file has too, so that other tools (Python's nacl) check the same hash.
    const std::string hash = text.substr(anna + 13, text.find('\n', anna) - anna - 13);
    // 0 means that the hash has exactly these parameters; other parameters give 1 and a text that
    // is no valid hash gives -1.
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0)
        << hash;

    // A second object on the same path, so the answers come from what was written to disk and not
    // from what the first object may still hold.
    VncZugang gelesen(datei);
    ASSERT_TRUE(gelesen.laden(fehler)) << fehler;
    EXPECT_EQ(gelesen.anzahl(), 2);
    EXPECT_EQ(gelesen.pruefen("anna", "Anna pw 1"), VncRolle::Bedienen);
    EXPECT_EQ(gelesen.pruefen("bert", "bert-pw"), VncRolle::Zuschauen);
    // The password is a valid one, but of bert: name and password have to belong together. The
    // next check uses the same password with a name that is not in the file.
    EXPECT_EQ(gelesen.pruefen("anna", "bert-pw"), VncRolle::Keine);
    EXPECT_EQ(gelesen.pruefen("carl", "bert-pw"), VncRolle::Keine);
    // A line written by hand, and taken at the next check without a restart.
    schreiben(datei, text + "carl=view:" + hashVon("carl pw") + "\n", 0600);
    // No laden() comes between the write and this check, so pruefen() itself has to notice the
    // changed file. The count below is read after it and therefore includes the new line.
    EXPECT_EQ(gelesen.pruefen("carl", "carl pw"), VncRolle::Zuschauen);
    EXPECT_EQ(gelesen.anzahl(), 3);
    EXPECT_TRUE(gelesen.hinweiseAbholen().empty());
}

TEST_F(Zugang, EineDateiDieAndereOeffnenKoennenLaesstNiemandenZu) {
    const std::string hash = hashVon("anna pw");
    struct Fall {
        const char* was;
        std::function<void(const std::string&)> machen;
        const char* grund;
    };
    // Each entry spoils the file in one way and names the part of the error that tells it from the
    // others. The modes differ from 0600 by as little as one bit for a group or others, as 0640
    // and 0604 do.
    const Fall faelle[] = {
        {"others read", [](const std::string& d) { ::chmod(d.c_str(), 0644); }, "(mode 0644)"},
        {"group reads", [](const std::string& d) { ::chmod(d.c_str(), 0640); }, "(mode 0640)"},
        {"group writes", [](const std::string& d) { ::chmod(d.c_str(), 0660); }, "(mode 0660)"},
        {"others read only", [](const std::string& d) { ::chmod(d.c_str(), 0604); },
         "(mode 0604)"},
        {"missing", [](const std::string& d) { fs::remove(d); }, "does not exist"},
        {"a folder",
         [](const std::string& d) {
             // The file has to go first, since a folder can not be made under a name that is
             // taken.
             fs::remove(d);
             fs::create_directory(d);
         },
         "is not a regular file"},
        // The rules bind the file itself: a link's target could lie anywhere.
        {"a link to an owner-only file",
         [](const std::string& d) {
             // The rename keeps content, owner and mode 0600 at the target, so the link itself is
             // the only thing left to refuse.
             fs::rename(d, d + ".ziel");
             fs::create_symlink(d + ".ziel", d);
         },
         "is a symbolic link"},
    };
    int nummer = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // A file name per case, Viewers1.ini, Viewers2.ini and so on, so that a folder or link
        // left by one case does not disturb the next.
        const std::string d = pfad("Parameter/Viewers" + std::to_string(++nummer) + ".ini");
        schreiben(d, "anna=operate:" + hash + "\n", 0600);
        VncZugang zugang(d);
        std::string fehler;
        // The file must load with its one entry before it is spoiled. Otherwise the refusal below
        // could have another cause, and a count of 0 would not show that the entry was dropped.
        ASSERT_TRUE(zugang.laden(fehler)) << fehler;
        ASSERT_EQ(zugang.anzahl(), 1);
        fall.machen(d);
        EXPECT_FALSE(zugang.laden(fehler));
        EXPECT_NE(fehler.find("'" + d + "'"), std::string::npos) << fehler;
        EXPECT_NE(fehler.find(fall.grund), std::string::npos) << fehler;
        EXPECT_EQ(zugang.anzahl(), 0);
        EXPECT_EQ(zugang.pruefen("anna", "anna pw"), VncRolle::Keine) << "not the copy read before";
    }
}

TEST_F(Zugang, EineDateiEinesAnderenBenutzersWirdAbgewiesen) {
    // The file is this (root) process's; the reader is an ordinary user who may see it.
    ASSERT_EQ(geteuid(), 0u) << "the file of another user is made by root, as in CI";
    // The mode is the accepted 0600, so only the owner is wrong. The two folders above are opened
    // with 0755 next, as the ordinary user could otherwise not reach the file and would get a
    // different error.
    schreiben(datei, "anna=operate:" + hashVon("anna pw") + "\n", 0600);
    ::chmod(ordner_.path().toStdString().c_str(), 0755);
    ::chmod(pfad("Parameter").c_str(), 0755);
    // The findings come back as one text and are checked out here, in the test itself. It says
    // both whether loading failed and whether a check with the right password was still turned
    // down.
    const std::string antwort = alsGewoehnlicherBenutzer([&] {
        VncZugang zugang(datei);
        std::string fehler;
        const bool geladen = zugang.laden(fehler);
        const bool zu = zugang.pruefen("anna", "anna pw") == VncRolle::Keine;
        return std::string(geladen ? "loaded" : "refused") + (zu ? " closed: " : " open: ") +
               fehler;
    });
    // rfind with position 0 only looks at the start of the text, so this asks whether the answer
    // begins with these words.
    EXPECT_EQ(antwort.rfind("refused closed: ", 0), 0u) << antwort;
    EXPECT_NE(antwort.find("'" + datei + "' is owned by root, not by nobody"), std::string::npos)
        << antwort;
}

TEST_F(Zugang, KaputteZeilenWerdenMitIhrerNummerGemeldetUndLassenNiemandenZu) {
    const std::string hash = hashVon("pw");
    schreiben(datei,
              "# Schicht A\n"
              "; Werkstatt\n"
              "\n"
              "ohne Gleichheitszeichen\n"
              "dora=view\n"
              "emil=admin:" + hash + "\n"
              "fritz=view:geheim\n"
              "gabi lang=view:" + hash + "\n"
              "hans=view:" + hash + "\n"
              "hans=operate:" + hash + "\n"
              "ida=operate:" + hash + "\r\n",
              0600);
    VncZugang zugang(datei);
    std::string fehler;
    ASSERT_TRUE(zugang.laden(fehler)) << fehler;
    // Only ida is left. A name given twice loses both of its lines, so hans gets no role at all,
    // neither that of the first line nor that of the second.
    EXPECT_EQ(zugang.anzahl(), 1);
    const std::vector<std::string> hinweise = zugang.hinweiseAbholen();
    const std::pair<int, const char*> erwartet[] = {
        {4, "not name=view:hash or name=operate:hash"},
        {5, "not name=view:hash or name=operate:hash"},
        {6, "the role 'admin' of 'emil' is not view or operate"},
        {7, "the hash of 'fritz' is not an Argon2id hash"},
        {8, "no space"},
        {10, "'hans' is given on line 9 already"},
    };
    // An ASSERT, because the loop below uses the index of a note for the table of expected ones as
    // well.
    ASSERT_EQ(hinweise.size(), std::size(erwartet));
    for (std::size_t i = 0; i < hinweise.size(); ++i) {
        EXPECT_EQ(hinweise[i].rfind("'" + datei + "' line " +
                                        std::to_string(erwartet[i].first) + ": ",
                                    0),
                  0u)
            << hinweise[i];
        EXPECT_NE(hinweise[i].find(erwartet[i].second), std::string::npos) << hinweise[i];
    }
    for (const char* name : {"emil", "fritz", "hans"})
        EXPECT_EQ(zugang.pruefen(name, "pw"), VncRolle::Keine) << name;
    EXPECT_EQ(zugang.pruefen("ida", "pw"), VncRolle::Bedienen);
    // The file has not changed since, so a second load of the same broken lines must not report
    // them again.
    ASSERT_TRUE(zugang.laden(fehler)) << fehler;
    EXPECT_TRUE(zugang.hinweiseAbholen().empty()) << "each once";
}

// Both stores of passwords check an unknown name against their dummy: it is there before the
// first check, as costly as the hashes the panel writes (its parameters), so that no check pays
// for making it and none answers sooner.
TEST_F(Zugang, DieAttrappeIstVorDerErstenPruefungDaMitDenParameternDesPanels) {
    schreiben(datei, "anna=view:" + hashVon("geheim") + "\n", 0600);
    // Users.ini does not exist in this test, and neither store has loaded or checked anything
    // before its dummy is read. The dummy must therefore not depend on a file or on an earlier
    // call.
    host::Benutzerdatei benutzer(pfad("Parameter/Users.ini"));
    VncZugang zugang(datei);
    for (const host::Passwortpruefung* p : {&benutzer.pruefung(), &zugang.pruefung()}) {
        const std::string& attrappe = p->attrappe();
        ASSERT_TRUE(host::Passwortpruefung::brauchbar(attrappe)) << "'" << attrappe << "'";
        EXPECT_EQ(crypto_pwhash_str_needs_rehash(attrappe.c_str(),
                                                 crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_MEMLIMIT_INTERACTIVE),
                  0)
            << attrappe;
    }
    EXPECT_NE(benutzer.pruefung().attrappe(), zugang.pruefung().attrappe())
        << "each of a random password";
}

// A stored hash that is malformed or of another kind lets nobody in, not even with the password
// it was made of, and is named once; both files alike.
TEST_F(Zugang, EinUnbrauchbarerHashLaesstAuchMitDemRichtigenPasswortNiemandenZu) {
    const std::string passwort = "richtig7";
    const std::string echt = hashVon(passwort);
    // Made from the right password with a valid but different algorithm, so a plain verify call
    // that goes by the prefix would accept it. It has to be refused for its kind.
    char argon2i[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str_alg(argon2i, passwort.data(), passwort.size(),
                                    crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE,
                                    crypto_pwhash_ALG_ARGON2I13),
              0);
    std::string salzKaputt = echt;
    // The last '$' separates salt and hash, so the four characters before it are the end of the
    // salt. With that '$' at 53, the characters 49 to 52 become stars, which are not in the Base64
    // alphabet; the rest stays as it was.
    salzKaputt.replace(salzKaputt.rfind('$') - 4, 4, "****");
    const std::vector<std::pair<const char*, std::string>> faelle = {
        {"empty", ""},
        {"no hash", "kaputt"},
        {"Argon2i, not Argon2id", argon2i},
        // Two characters off leave a length of Base64 that no bytes give; five off left one
        // that is a valid shorter hash whenever its last digit happened to end on whole bytes.
        {"cut short", echt.substr(0, echt.size() - 2)},
        {"hash not Base64", echt.substr(0, echt.size() - 1) + "*"},
        {"salt not Base64", salzKaputt},
        {"bcrypt", "$2y$10$abcdefghijklmnopqrstuuABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    };
    // Shows first that the untouched hash is usable, so each refusal below comes from the change
    // made to it.
    ASSERT_TRUE(host::Passwortpruefung::brauchbar(echt)) << echt;
    for (const auto& [fall, hash] : faelle) {
        // The bad line stands before the good one, so reading has to go on after it. Mode 0644
        // does not keep anna from logging in here, whereas the viewers file below needs 0600.
        schreiben(pfad("Parameter/Users.ini"), "bert=3:" + hash + "\nanna=5:" + echt + "\n",
                  0644);
        host::Benutzerdatei benutzer(pfad("Parameter/Users.ini"));
        EXPECT_FALSE(benutzer.anmelden("bert", passwort).ok) << fall;
        // Fetched after the login attempt, whose reading of the file yields the note. Exactly one
        // note is allowed, so the good line must not cause any.
        const std::vector<std::string> hinweise = benutzer.hinweiseAbholen();
        EXPECT_TRUE(hinweise.size() == 1 &&
                    hinweise[0].find("'bert' is not an Argon2id hash") != std::string::npos)
            << fall << ": " << (hinweise.empty() ? "no note" : hinweise[0]);
        EXPECT_TRUE(benutzer.anmelden("anna", passwort).ok) << fall << ": the good line counts";

        schreiben(datei, "bert=operate:" + hash + "\nanna=view:" + echt + "\n", 0600);
        VncZugang zugang(datei);
        EXPECT_EQ(zugang.pruefen("bert", passwort), VncRolle::Keine) << fall;
        EXPECT_EQ(zugang.pruefen("anna", passwort), VncRolle::Zuschauen) << fall;
        // Read after the checks, which load the file themselves; laden() is not called here. Only
        // anna counts, as the line of bert is dropped.
        EXPECT_EQ(zugang.anzahl(), 1) << fall;
    }
}

TEST_F(Zugang, SetzenAendertNurDieZeileDesZuschauers) {
    // Kept as text because the same password hashed again would give another line, and this one
    // has to come back unchanged.
    const std::string bert = "bert=operate:" + hashVon("bert pw");
    const std::vector<std::string> vorher = {
        "# Schicht A", "; Werkstatt", "", "kaputt", "anna=view:" + hashVon("alt"), bert,
    };
    std::string text;
    for (const std::string& zeile : vorher) text += zeile + "\n";
    schreiben(datei, text, 0600);
    schreiben(pfad("Parameter/Users.ini"), "nachbar\n", 0644);

    VncZugang zugang(datei);
    std::string fehler;
    // No laden() before it: setzen() has to take the present lines from the file itself. One name
    // exists and is replaced, the other is new and goes to the end.
    ASSERT_TRUE(zugang.setzen("anna", "neu pw", VncRolle::Bedienen, fehler)) << fehler;
    ASSERT_TRUE(zugang.setzen("carl", "carl pw", VncRolle::Zuschauen, fehler)) << fehler;

    std::vector<std::string> nachher;
    std::istringstream zeilen(lesen(datei));
    for (std::string zeile; std::getline(zeilen, zeile);) nachher.push_back(zeile);
    ASSERT_EQ(nachher.size(), vorher.size() + 1) << lesen(datei);
    // Index 4 is the line of anna and is checked on its own below. The broken line at 3 has to
    // survive too: setting one viewer must not tidy up the rest.
    for (std::size_t i : {0, 1, 2, 3, 5}) EXPECT_EQ(nachher[i], vorher[i]);
    EXPECT_EQ(nachher[4].rfind("anna=operate:$argon2id$", 0), 0u) << "changed where it was";
    EXPECT_EQ(nachher[6].rfind("carl=view:$argon2id$", 0), 0u) << nachher[6];
    EXPECT_EQ(modus(datei), 0600u);
    EXPECT_EQ(lesen(pfad("Parameter/Users.ini")), "nachbar\n");
    EXPECT_EQ(modus(pfad("Parameter/Users.ini")), 0644u);
    // The lock file stays after a change; a temporary file must not.
    EXPECT_EQ(inhalt(pfad("Parameter")),
              (std::set<std::string>{"Users.ini", "Viewers.ini", "Viewers.ini.lock"}))
        << "no new file is left";

    VncZugang gelesen(datei);
    EXPECT_EQ(gelesen.pruefen("anna", "neu pw"), VncRolle::Bedienen);
    EXPECT_EQ(gelesen.pruefen("anna", "alt"), VncRolle::Keine);
    EXPECT_EQ(gelesen.pruefen("bert", "bert pw"), VncRolle::Bedienen);
    EXPECT_EQ(gelesen.pruefen("carl", "carl pw"), VncRolle::Zuschauen);
}

TEST_F(Zugang, SetzenWeistFalscheEingabenAbUndAendertNichts) {
    const std::string text = "anna=view:" + hashVon("anna pw") + "\n";
    schreiben(datei, text, 0600);
    struct Fall {
        std::string name, passwort;
        VncRolle rolle;
        const char* grund;
    };
    // The reasons are matched as parts of the error. A name of 65 characters is one over the limit
    // of 64. The last case has a valid name and password, but Keine is not a role that can be
    // stored; the error points to removing the line instead.
    const Fall faelle[] = {
        {"", "pw", VncRolle::Zuschauen, "must not be empty"},
        {"a=b", "pw", VncRolle::Zuschauen, "'=' or ':'"},
        {"a:b", "pw", VncRolle::Zuschauen, "'=' or ':'"},
        {"a b", "pw", VncRolle::Zuschauen, "no space"},
        {"a\tb", "pw", VncRolle::Zuschauen, "no space"},
        {"x\x01", "pw", VncRolle::Zuschauen, "printable ASCII"},
        {"\xc3\xa4rger", "pw", VncRolle::Zuschauen, "printable ASCII"},
        {"#anna", "pw", VncRolle::Zuschauen, "comments"},
        {";anna", "pw", VncRolle::Zuschauen, "comments"},
        {std::string(65, 'a'), "pw", VncRolle::Zuschauen, "at most 64"},
        {"anna", "", VncRolle::Bedienen, "password must not be empty"},
        {"anna", "pw", VncRolle::Keine, "remove its line"},
    };
    VncZugang zugang(datei);
    for (const Fall& fall : faelle) {
        SCOPED_TRACE("'" + fall.name + "'");
        std::string fehler;
        EXPECT_FALSE(zugang.setzen(fall.name, fall.passwort, fall.rolle, fehler));
        EXPECT_NE(fehler.find(fall.grund), std::string::npos) << fehler;
    }
    EXPECT_EQ(lesen(datei), text);
    // Not even a lock file is there, although a successful call leaves one. Bad input has to be
    // turned down before the store touches the folder.
    EXPECT_EQ(inhalt(pfad("Parameter")), std::set<std::string>{"Viewers.ini"});
    EXPECT_EQ(zugang.pruefen("anna", "anna pw"), VncRolle::Zuschauen);
}

TEST_F(Zugang, SetzenFolgtKeinemLinkUndUebergehtKeineAbgewieseneDatei) {
    const std::string text = "anna=view:" + hashVon("anna pw") + "\n";
    const std::string ziel = pfad("Parameter/Ziel.ini");
    // The target has accepted content and mode 0600, so the first case can only be refused for
    // being a link.
    schreiben(ziel, text, 0600);
    struct Fall {
        const char* was;
        std::function<void()> machen;
        const char* grund;
    };
    const Fall faelle[] = {
        {"a link", [&] { fs::create_symlink(ziel, datei); }, "is a symbolic link"},
        {"open to others", [&] { schreiben(datei, text, 0644); }, "(mode 0644)"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // Removes the link and not its target. Without this the second case would write through
        // the link of the first and set Ziel.ini to 0644. On the first pass there is nothing to
        // remove, which is no error.
        fs::remove(datei);
        fall.machen();
        // This is the mode of the link itself in the first case. Had setzen() put a regular file
        // of mode 0600 in its place, the comparison below would show it, while the text read
        // through the link could look the same.
        const unsigned vorher = modus(datei);
        VncZugang zugang(datei);
        std::string fehler;
        EXPECT_FALSE(zugang.setzen("bert", "bert pw", VncRolle::Bedienen, fehler));
        EXPECT_NE(fehler.find(fall.grund), std::string::npos) << fehler;
        EXPECT_NE(fehler.find("nothing was changed"), std::string::npos) << fehler;
        EXPECT_EQ(modus(datei), vorher) << "still the link or the file it was";
        EXPECT_EQ(lesen(datei), text);
        EXPECT_EQ(lesen(ziel), text);
        EXPECT_EQ(modus(ziel), 0600u);
    }
}

TEST_F(Zugang, SetzenInEinemOrdnerOhneSchreibrechtAendertNichts) {
    ASSERT_EQ(geteuid(), 0u) << "the folder is handed to nobody by root, as in CI";
    const passwd* niemand = getpwnam("nobody");
    ASSERT_NE(niemand, nullptr);
    const std::string text = "anna=view:" + hashVon("anna pw") + "\n";
    schreiben(datei, text, 0600);
    // Made beforehand because the ordinary user could not create it in a folder of mode 0500. The
    // attempt can then get past the lock and has to fail at writing.
    schreiben(datei + ".lock", "", 0600);
    // File, lock and folder go to nobody, so the owner rule is met and the folder's missing write
    // permission is what remains. Mode 0500 still lets its owner list and enter it.
    for (const std::string& p : {datei, datei + ".lock", pfad("Parameter")})
        ASSERT_EQ(::chown(p.c_str(), niemand->pw_uid, niemand->pw_gid), 0) << p;
    ::chmod(ordner_.path().toStdString().c_str(), 0755);
    ::chmod(pfad("Parameter").c_str(), 0500);
    const std::string antwort = alsGewoehnlicherBenutzer([&] {
        VncZugang zugang(datei);
        std::string fehler;
        // Loading comes first and has its own answer, so a file that can not be read is not
        // mistaken for a refused write.
        if (!zugang.laden(fehler)) return "not loaded: " + fehler;
        // fehler is passed to the + by reference and read when the texts are joined, which is
        // after setzen() has filled it.
        return std::string(zugang.setzen("bert", "bert pw", VncRolle::Bedienen, fehler)
                               ? "set"
                               : "refused: ") +
               fehler;
    });
    EXPECT_EQ(antwort.rfind("refused: '" + datei + "' can not be written", 0), 0u) << antwort;
    EXPECT_NE(antwort.find("nothing was changed"), std::string::npos) << antwort;
    EXPECT_EQ(lesen(datei), text);
    EXPECT_EQ(inhalt(pfad("Parameter")),
              (std::set<std::string>{"Viewers.ini", "Viewers.ini.lock"}));
}

// The SHA-256 of the certificate's DER, worked out without GnuTLS.
std::string fingerabdruckVon(const std::string& pem) {
    // Takes the text between the two marks: with the first mark at 0 it starts at 27, the length
    // of that mark. Without both marks the result is a sentence that can not equal a fingerprint,
    // so the comparison fails with a readable text.
    const std::string anfang = "-----BEGIN CERTIFICATE-----", ende = "-----END CERTIFICATE-----";
    const std::size_t a = pem.find(anfang), e = pem.find(ende);
    if (a == std::string::npos || e == std::string::npos) return "no PEM certificate";
    // fromBase64 skips characters outside its alphabet by default, so the line breaks inside the
    // PEM block need no removal.
    const QByteArray der = QByteArray::fromBase64(
        QByteArray::fromStdString(pem.substr(a + anfang.size(), e - a - anfang.size())));
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256)
        .toHex(':')
        .toUpper()
        .toStdString();
}

// A TLS handshake over a socket pair: the server with the pair, the client trusting the
// certificate and checking it for `rechner`. "" when it succeeds, else why not.
std::string handschlag(const std::string& schluessel, const std::string& zertifikat,
                       const char* rechner) {
    int paar[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, paar) != 0) return "no socket pair";
    std::string serverFehler;
    // Both sides wait for each other's messages, so the server needs a thread of its own. It
    // writes serverFehler, which is read only after the join, so no lock is needed.
    std::thread server([&] {
        gnutls_certificate_credentials_t b = nullptr;
        gnutls_session_t s = nullptr;
        gnutls_certificate_allocate_credentials(&b);
        int r = gnutls_certificate_set_x509_key_file(b, zertifikat.c_str(), schluessel.c_str(),
                                                     GNUTLS_X509_FMT_PEM);
        // r carries the first error through the steps: once it is negative, the later ones are
        // skipped.
        if (r >= 0) r = gnutls_init(&s, GNUTLS_SERVER);
        if (r >= 0) r = gnutls_set_default_priority(s);
        if (r >= 0) r = gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, b);
        if (r >= 0) {
            gnutls_transport_set_int(s, paar[0]);
            // gnutls_handshake may return with an error that is not fatal, and is then to be
            // called again; the loop ends on success or a fatal error.
            do r = gnutls_handshake(s);
            while (r < 0 && gnutls_error_is_fatal(r) == 0);
        }
        if (r < 0) serverFehler = gnutls_strerror(r);
        // s is still null when an earlier step failed. The socket is closed in either case, so
        // that a client still waiting sees the end of the connection instead of blocking forever.
        if (s != nullptr) gnutls_deinit(s);
        ::close(paar[0]);
        gnutls_certificate_free_credentials(b);
    });
    gnutls_certificate_credentials_t b = nullptr;
    gnutls_session_t s = nullptr;
    gnutls_certificate_allocate_credentials(&b);
    // Returns the number of certificates taken, not 0, on success. Exactly one is wanted: 0 or 2
    // becomes an error of its own, and a negative value stays as it is.
    int r = gnutls_certificate_set_x509_trust_file(b, zertifikat.c_str(), GNUTLS_X509_FMT_PEM);
    if (r == 1) r = gnutls_init(&s, GNUTLS_CLIENT);
    else if (r >= 0) r = GNUTLS_E_INVALID_REQUEST;
    if (r >= 0) r = gnutls_set_default_priority(s);
    if (r >= 0) r = gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, b);
    if (r >= 0) {
        // Moves the check of certificate and name into the handshake, which then fails by itself
        // when either does not fit. Without this call the client would accept any certificate.
        gnutls_session_set_verify_cert(s, rechner, 0);
        gnutls_transport_set_int(s, paar[1]);
        do r = gnutls_handshake(s);
        while (r < 0 && gnutls_error_is_fatal(r) == 0);
    }
    const std::string fehler = r < 0 ? std::string("client: ") + gnutls_strerror(r) : "";
    if (s != nullptr) gnutls_deinit(s);
    ::close(paar[1]);
    gnutls_certificate_free_credentials(b);
    // Comes after the client's end is closed. A server still waiting for a message then gets the
    // end of the connection; joining before that could wait forever.
    server.join();
    // The client's error goes first, since a client that breaks off usually makes the server fail
    // too, and that second error would hide the cause.
    if (!fehler.empty()) return fehler;
    return serverFehler.empty() ? "" : "server: " + serverFehler;
}

using Zertifikat = Umgebung;

TEST_F(Zertifikat, EinNeuesPaarGiltFuerDiesenRechnerUndWirdWiederGenommen) {
    // Neither tls nor tls/geheim exists yet, so two levels of folders have to be made, both with
    // 0700 in spite of umask 0.
    const std::string schluessel = pfad("tls/geheim/vnc.key"), zertifikat = pfad("tls/vnc.crt");
    const VncZertifikat::Ergebnis e = VncZertifikat::bereitstellen(schluessel, zertifikat, true);
    ASSERT_TRUE(e.ok) << e.fehler;
    EXPECT_TRUE(e.neu);
    EXPECT_EQ(modus(schluessel), 0600u);
    EXPECT_EQ(modus(pfad("tls")), 0700u);
    EXPECT_EQ(modus(pfad("tls/geheim")), 0700u);
    EXPECT_EQ(modus(pfad("Parameter")), 0777u) << "a folder that was there is left as it is";
    const std::string schluesselText = lesen(schluessel), zertifikatText = lesen(zertifikat);
    // 31 pairs with a colon and one without make 32 bytes, the length of a SHA-256.
    EXPECT_TRUE(std::regex_match(e.fingerabdruck, std::regex("^([0-9A-F]{2}:){31}[0-9A-F]{2}$")))
        << e.fingerabdruck;
    EXPECT_EQ(e.fingerabdruck, fingerabdruckVon(zertifikatText));

    gnutls_x509_crt_t z = nullptr;
    ASSERT_EQ(gnutls_x509_crt_init(&z), 0);
    // The struct wants a pointer to non-const data, hence the cast; the import only reads the
    // text. The data is not copied here, so zertifikatText has to outlive the call.
    const gnutls_datum_t d = {reinterpret_cast<unsigned char*>(
                                  const_cast<char*>(zertifikatText.data())),
                              static_cast<unsigned>(zertifikatText.size())};
    ASSERT_EQ(gnutls_x509_crt_import(z, &d, GNUTLS_X509_FMT_PEM), 0);
    // One byte more than the longest name, zeroed, and gethostname is told one byte less: the name
    // ends in a zero even if it was cut.
    char rechner[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(rechner, sizeof rechner - 1), 0);
    for (const char* name : {"127.0.0.1", "::1", "localhost", static_cast<const char*>(rechner)})
        EXPECT_TRUE(gnutls_x509_crt_check_hostname(z, name)) << name;
    for (const char* name : {"127.0.0.2", "andere.example"})
        EXPECT_FALSE(gnutls_x509_crt_check_hostname(z, name)) << name;
    char cn[64] = {};
    // Goes in as the size of the buffer and comes back as the length of the name.
    size_t cnLaenge = sizeof cn;
    ASSERT_EQ(gnutls_x509_crt_get_dn_by_oid(z, GNUTLS_OID_X520_COMMON_NAME, 0, 0, cn, &cnLaenge),
              0);
    EXPECT_STREQ(cn, "zyklora-panel");
    unsigned bits = 0;
    EXPECT_EQ(gnutls_x509_crt_get_pk_algorithm(z, &bits), GNUTLS_PK_ECDSA);
    EXPECT_EQ(bits, 256u);
    // tag is one day, 86400 seconds. jetzt is taken after the certificate was made, so its end may
    // lie a little under the full number of days from now; 60 seconds are allowed for that. The
    // end must lie between 3652 days less a minute and 3653 days ahead.
    const std::time_t jetzt = std::time(nullptr), tag = 24 * 3600;
    EXPECT_LE(gnutls_x509_crt_get_activation_time(z), jetzt);
    EXPECT_GE(gnutls_x509_crt_get_expiration_time(z), jetzt + 3652 * tag - 60);
    EXPECT_LE(gnutls_x509_crt_get_expiration_time(z), jetzt + 3653 * tag);
    gnutls_x509_crt_deinit(z);

    EXPECT_EQ(handschlag(schluessel, zertifikat, "127.0.0.1"), "");
    // The counterpart to the line above: the same pair must fail under a name it was not made for,
    // or the success there would prove nothing about the name.
    EXPECT_NE(handschlag(schluessel, zertifikat, "andere.example"), "") << "the client checks";

    // Making a pair is allowed again, and still the existing one has to be used: same fingerprint,
    // same bytes in both files. A new pair would break clients that trust the old certificate.
    const VncZertifikat::Ergebnis wieder =
        VncZertifikat::bereitstellen(schluessel, zertifikat, true);
    ASSERT_TRUE(wieder.ok) << wieder.fehler;
    EXPECT_FALSE(wieder.neu);
    EXPECT_EQ(wieder.fingerabdruck, e.fingerabdruck);
    EXPECT_EQ(lesen(schluessel), schluesselText);
    EXPECT_EQ(lesen(zertifikat), zertifikatText);
}

TEST_F(Zertifikat, EinUnsicheresUnvollstaendigesOderFremdesPaarWirdAbgewiesen) {
    const std::string andererSchluessel = pfad("anders/vnc.key");
    // A complete, valid pair outside the case folders, from which two cases below take a key that
    // is good in itself but foreign.
    ASSERT_TRUE(VncZertifikat::bereitstellen(andererSchluessel, pfad("anders/vnc.crt"), true).ok);
    struct Fall {
        const char* was;
        std::function<void(const std::string&, const std::string&)> machen;
        bool erzeugen;
        const char* grund;
    };
    const Fall faelle[] = {
        {"a key others can read",
         [](const std::string& s, const std::string&) { ::chmod(s.c_str(), 0644); }, true,
         "(mode 0644)"},
        {"a key alone", [](const std::string&, const std::string& z) { fs::remove(z); }, true,
         "exists but its certificate"},
        {"a certificate alone", [](const std::string& s, const std::string&) { fs::remove(s); },
         true, "exists but its key"},
        {"a key of another certificate",
         [&](const std::string& s, const std::string&) {
             // The copied key is well formed, so only the comparison with the certificate can find
             // it out.
             fs::copy_file(andererSchluessel, s, fs::copy_options::overwrite_existing);
         },
         true, "does not belong to the certificate"},
        {"no certificate in the file",
         [](const std::string&, const std::string& z) { schreiben(z, "kein Zertifikat\n", 0644); },
         true, "is not a PEM certificate"},
        {"a link for a key",
         [&](const std::string& s, const std::string&) {
             fs::remove(s);
             // The target is a foreign key as well, yet the expected reason is the link: that has
             // to be noticed before key and certificate are compared.
             fs::create_symlink(andererSchluessel, s);
         },
         true, "is a symbolic link"},
        {"none, and none to be made",
         [](const std::string& s, const std::string& z) {
             fs::remove(s);
             fs::remove(z);
         },
         false, "neither the TLS key"},
    };
    int nummer = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const std::string ordner = pfad("fall" + std::to_string(++nummer));
        const std::string schluessel = ordner + "/vnc.key", zertifikat = ordner + "/vnc.crt";
        // Starts each case from a pair that was just accepted, in a folder of its own such as
        // fall1, so the change made next is the only reason for a refusal.
        ASSERT_TRUE(VncZertifikat::bereitstellen(schluessel, zertifikat, true).ok);
        fall.machen(schluessel, zertifikat);
        // Taken after the spoiling and before the second call. A file the case removed reads as ""
        // here, so one made anew would show up both in the listing and in the text below.
        const std::set<std::string> vorher = inhalt(ordner);
        const std::string schluesselText = lesen(schluessel), zertifikatText = lesen(zertifikat);
        const VncZertifikat::Ergebnis e =
            VncZertifikat::bereitstellen(schluessel, zertifikat, fall.erzeugen);
        EXPECT_FALSE(e.ok);
        EXPECT_FALSE(e.neu);
        EXPECT_NE(e.fehler.find(fall.grund), std::string::npos) << e.fehler;
        // Either path will do, since which of the two files is at fault depends on the case.
        const bool nenntDatei = e.fehler.find("'" + schluessel + "'") != std::string::npos ||
                                e.fehler.find("'" + zertifikat + "'") != std::string::npos;
        EXPECT_TRUE(nenntDatei) << e.fehler;
        EXPECT_EQ(inhalt(ordner), vorher) << "nothing made";
        EXPECT_EQ(lesen(schluessel), schluesselText);
        EXPECT_EQ(lesen(zertifikat), zertifikatText);
    }
}

}  // namespace
}  // namespace zyklora::test
