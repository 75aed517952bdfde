#include <gtest/gtest.h>

#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/host/VncZugang.h"
#include "tests/fixtures/OhneRechte.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using host::VncRolle;
using host::VncZugang;

std::string lesen(const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    std::ostringstream text;
    text << ein.rdbuf();
    return text.str();
}

void schreiben(const std::string& pfad, const std::string& text, mode_t modus) {
    {
        std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
        aus << text;
    }
    ASSERT_EQ(::chmod(pfad.c_str(), modus), 0) << pfad;
}

unsigned modus(const std::string& pfad) {
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

std::string hashVon(const std::string& passwort) {
    char hash[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str(hash, passwort.data(), passwort.size(),
                                crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    return hash;
}

std::set<std::string> inhalt(const std::string& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename());
    return namen;
}

// A temporary panel folder with its Parameter folder, under umask 0: a mode the code does not
// set itself shows.
class Umgebung : public ::testing::Test {
  protected:
    Umgebung() {
        EXPECT_GE(sodium_init(), 0);
        alteMaske_ = ::umask(0);
        fs::create_directory(pfad("Parameter"));
    }
    ~Umgebung() override { ::umask(alteMaske_); }
    std::string pfad(const std::string& name) const {
        return ordner_.path().toStdString() + "/" + name;
    }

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
    const std::size_t anna = text.find("anna=operate:$argon2id$");
    ASSERT_NE(anna, std::string::npos) << text;
    ASSERT_NE(text.find("\nbert=view:$argon2id$"), std::string::npos) << text;
    // The cost the users file has too, so that other tools (Python's nacl) check the same hash.
    const std::string hash = text.substr(anna + 13, text.find('\n', anna) - anna - 13);
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(hash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0)
        << hash;

    VncZugang gelesen(datei);
    ASSERT_TRUE(gelesen.laden(fehler)) << fehler;
    EXPECT_EQ(gelesen.anzahl(), 2);
    EXPECT_EQ(gelesen.pruefen("anna", "Anna pw 1"), VncRolle::Bedienen);
    EXPECT_EQ(gelesen.pruefen("bert", "bert-pw"), VncRolle::Zuschauen);
    EXPECT_EQ(gelesen.pruefen("anna", "bert-pw"), VncRolle::Keine);
    EXPECT_EQ(gelesen.pruefen("carl", "bert-pw"), VncRolle::Keine);
    // A line written by hand, and taken at the next check without a restart.
    schreiben(datei, text + "carl=view:" + hashVon("carl pw") + "\n", 0600);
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
    const Fall faelle[] = {
        {"others read", [](const std::string& d) { ::chmod(d.c_str(), 0644); }, "(mode 0644)"},
        {"group reads", [](const std::string& d) { ::chmod(d.c_str(), 0640); }, "(mode 0640)"},
        {"group writes", [](const std::string& d) { ::chmod(d.c_str(), 0660); }, "(mode 0660)"},
        {"others read only", [](const std::string& d) { ::chmod(d.c_str(), 0604); },
         "(mode 0604)"},
        {"missing", [](const std::string& d) { fs::remove(d); }, "does not exist"},
        {"a folder",
         [](const std::string& d) {
             fs::remove(d);
             fs::create_directory(d);
         },
         "is not a regular file"},
        // The rules bind the file itself: a link's target could lie anywhere.
        {"a link to an owner-only file",
         [](const std::string& d) {
             fs::rename(d, d + ".ziel");
             fs::create_symlink(d + ".ziel", d);
         },
         "is a symbolic link"},
    };
    int nummer = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const std::string d = pfad("Parameter/Viewers" + std::to_string(++nummer) + ".ini");
        schreiben(d, "anna=operate:" + hash + "\n", 0600);
        VncZugang zugang(d);
        std::string fehler;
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
    schreiben(datei, "anna=operate:" + hashVon("anna pw") + "\n", 0600);
    ::chmod(ordner_.path().toStdString().c_str(), 0755);
    ::chmod(pfad("Parameter").c_str(), 0755);
    const std::string antwort = alsGewoehnlicherBenutzer([&] {
        VncZugang zugang(datei);
        std::string fehler;
        const bool geladen = zugang.laden(fehler);
        const bool zu = zugang.pruefen("anna", "anna pw") == VncRolle::Keine;
        return std::string(geladen ? "loaded" : "refused") + (zu ? " closed: " : " open: ") +
               fehler;
    });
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
    ASSERT_TRUE(zugang.laden(fehler)) << fehler;
    EXPECT_TRUE(zugang.hinweiseAbholen().empty()) << "each once";
}

TEST_F(Zugang, SetzenAendertNurDieZeileDesZuschauers) {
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
    ASSERT_TRUE(zugang.setzen("anna", "neu pw", VncRolle::Bedienen, fehler)) << fehler;
    ASSERT_TRUE(zugang.setzen("carl", "carl pw", VncRolle::Zuschauen, fehler)) << fehler;

    std::vector<std::string> nachher;
    std::istringstream zeilen(lesen(datei));
    for (std::string zeile; std::getline(zeilen, zeile);) nachher.push_back(zeile);
    ASSERT_EQ(nachher.size(), vorher.size() + 1) << lesen(datei);
    for (std::size_t i : {0, 1, 2, 3, 5}) EXPECT_EQ(nachher[i], vorher[i]);
    EXPECT_EQ(nachher[4].rfind("anna=operate:$argon2id$", 0), 0u) << "changed where it was";
    EXPECT_EQ(nachher[6].rfind("carl=view:$argon2id$", 0), 0u) << nachher[6];
    EXPECT_EQ(modus(datei), 0600u);
    EXPECT_EQ(lesen(pfad("Parameter/Users.ini")), "nachbar\n");
    EXPECT_EQ(modus(pfad("Parameter/Users.ini")), 0644u);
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
    EXPECT_EQ(inhalt(pfad("Parameter")), std::set<std::string>{"Viewers.ini"});
    EXPECT_EQ(zugang.pruefen("anna", "anna pw"), VncRolle::Zuschauen);
}

TEST_F(Zugang, SetzenFolgtKeinemLinkUndUebergehtKeineAbgewieseneDatei) {
    const std::string text = "anna=view:" + hashVon("anna pw") + "\n";
    const std::string ziel = pfad("Parameter/Ziel.ini");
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
        fs::remove(datei);
        fall.machen();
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
    schreiben(datei + ".lock", "", 0600);
    for (const std::string& p : {datei, datei + ".lock", pfad("Parameter")})
        ASSERT_EQ(::chown(p.c_str(), niemand->pw_uid, niemand->pw_gid), 0) << p;
    ::chmod(ordner_.path().toStdString().c_str(), 0755);
    ::chmod(pfad("Parameter").c_str(), 0500);
    const std::string antwort = alsGewoehnlicherBenutzer([&] {
        VncZugang zugang(datei);
        std::string fehler;
        if (!zugang.laden(fehler)) return "not loaded: " + fehler;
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

}  // namespace
}  // namespace zyklora::test
