#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/absturz/Wechselbediener.h"
#include "tests/fixtures/Logpruefung.h"
#include "tests/fixtures/NurLesbar.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

namespace fs = std::filesystem;
using Art = Wechselbediener::Art;

class KaputteFestplatte;

// Row 1 of the demo's table as it comes, and after set A and set B of the limits written back
// (seconds, the level last).
const std::string Zeile1Anfang = "1|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|0|0.0|600.0|0.1|120.0|0";
const std::string Zeile1A = "1|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|0|0.0|600.0|0.5|100.0|2";
const std::string Zeile1B = "1|'Ch1.X7_T_zeiten<.mX7_zeiten>'|'X7'|0|0.0|600.0|1.0|110.0|3";
// The page's message when a write-back is not stored, in the demo's language.
const std::string NichtGespeichert =
    "Die neuen Grenzen konnten nicht in der Vorgabedatenbank gespeichert werden. Die Seite "
    "behält die Grenzen der Datenbank.";
// What its messages say when the change log failed: the reason is in the panel's log.
const std::string GrundImProtokoll = "Das Protokoll des Panels nennt den Grund.";

// The demo panel at level 5 without an operator (messages are logged), its limits written back
// through key 4, a tap on row 1 and the limits panel's OK.
class Schreibfehler : public ::testing::Test {
  protected:
    void SetUp() override { Wechselbediener::ordnerAnlegen(ZYKLORA_DEMO_DIR, panel.ordner()); }
    void TearDown() override { aufbau.abbauen(); }

    void starten() { ASSERT_EQ(aufbau.aufbauen(panel.ordner(), false), ""); }
    std::vector<std::string> meldungen() { return aufbau.dienste->protokoll().meldungen(); }
    // The error reports the panel logged, as one text.
    std::string berichte() {
        std::string text;
        for (const auto& b : aufbau.dienste->protokoll().fehlerberichte())
            text += b.beschreibung + "\n";
        return text;
    }
    // Writes back set `satz` on a disk that refuses it: the operator is told, the page goes on
    // showing the limits it showed, the report names `grund`. The file is for the caller to
    // look at once the disk works again.
    void misslingt(int satz, const std::string& grund) {
        const std::string gezeigt = Wechselbediener::anzeige(aufbau);
        const std::size_t vorher = meldungen().size();
        ASSERT_EQ(Wechselbediener::ausfuehren(aufbau, Art::Grenzen, satz), "");
        const std::vector<std::string> jetzt = meldungen();
        ASSERT_EQ(jetzt.size(), vorher + 1) << "one message to the operator";
        EXPECT_EQ(jetzt.back(), NichtGespeichert);
        EXPECT_EQ(Wechselbediener::anzeige(aufbau), gezeigt) << "nothing shown as written";
        EXPECT_NE(berichte().find(grund), std::string::npos) << berichte();
    }
    // Writes back set `satz` while the change log can not take it: one message to the operator,
    // in his language, and a note in the panel's log holding `anfang` and the log's reason
    // `grund`; the page goes on showing what it showed.
    void protokollVerweigert(int satz, const std::string& anfang, const std::string& grund) {
        const std::string gezeigt = Wechselbediener::anzeige(aufbau);
        const std::size_t vorher = meldungen().size();
        const std::size_t hinweiseVorher = aufbau.dienste->protokoll().hinweise().size();
        ASSERT_EQ(Wechselbediener::ausfuehren(aufbau, Art::Grenzen, satz), "");
        const std::vector<std::string> jetzt = meldungen();
        ASSERT_EQ(jetzt.size(), vorher + 1) << "one message to the operator";
        EXPECT_NE(jetzt.back().find(GrundImProtokoll), std::string::npos) << jetzt.back();
        const std::vector<std::string> hinweise = aufbau.dienste->protokoll().hinweise();
        ASSERT_EQ(hinweise.size(), hinweiseVorher + 1) << "one note with the reason";
        EXPECT_NE(hinweise.back().find(anfang), std::string::npos) << hinweise.back();
        EXPECT_NE(hinweise.back().find(grund), std::string::npos) << hinweise.back();
        EXPECT_EQ(jetzt.back().find(NichtGespeichert), std::string::npos)
            << "the database was not the one that failed";
        EXPECT_EQ(Wechselbediener::anzeige(aufbau), gezeigt) << "nothing shown as written";
    }
    void jederSchrittFaellt(KaputteFestplatte& platte, const char* datei, int mindestens,
                            const std::function<void()>& abweisung);
    // What `zyklora-log verify` of the panel folder says when it does not exit 0; empty when
    // the log's chain is whole.
    std::string logPruefen() { return logVerify(panel.ordner()); }
    // Writes back set `satz` on a disk that works: no message, the row holds `zeile`.
    void gelingt(int satz, const std::string& zeile) {
        const std::string gezeigt = Wechselbediener::anzeige(aufbau);
        const std::size_t vorher = meldungen().size();
        ASSERT_EQ(Wechselbediener::ausfuehren(aufbau, Art::Grenzen, satz), "");
        EXPECT_EQ(meldungen().size(), vorher) << meldungen().back();
        EXPECT_EQ(tabelle.inhalt("id = 1"), std::vector<std::string>{zeile});
        EXPECT_NE(Wechselbediener::anzeige(aufbau), gezeigt) << "the new limits are shown";
    }

    Testpanel panel;
    Panelaufbau aufbau;
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};
};

// The panel's Zyklora folder, the preset database in it, on a small tmpfs of its own, mounted
// in a mount namespace of this thread (the one the panel writes from), unmounted with the
// object.
class KleinesDateisystem {
  public:
    explicit KleinesDateisystem(const std::string& ordner) : ordner_(ordner) {
        fehler_ = eigenerMountNamensraum();
        if (!fehler_.empty()) return;
        const std::string beiseite = ordner + ".vorher";
        fs::rename(ordner, beiseite);
        fs::create_directory(ordner);
        if (::mount("tmpfs", ordner.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0) {
            fehler_ = std::string("no tmpfs: ") + std::strerror(errno);
            fs::remove(ordner);
            fs::rename(beiseite, ordner);
            return;
        }
        eingehaengt_ = true;
        fs::copy(beiseite, ordner, fs::copy_options::recursive);
        fs::remove_all(beiseite);
    }
    ~KleinesDateisystem() {
        if (eingehaengt_) ::umount2(ordner_.c_str(), MNT_DETACH);
    }
    KleinesDateisystem(const KleinesDateisystem&) = delete;
    KleinesDateisystem& operator=(const KleinesDateisystem&) = delete;

    /// Empty when the tmpfs is in place, else why not.
    const std::string& fehler() const { return fehler_; }
    /// Fills the file system to its last byte with a file of its own.
    bool fuellen() {
        const int fd = ::open((ordner_ + "/fuellung").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return false;
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const bool voll = errno == ENOSPC;
        // The last partial block too.
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        return voll;
    }
    /// Frees what `fuellen` took.
    void leeren() { fs::remove(ordner_ + "/fuellung"); }

  private:
    std::string ordner_;
    std::string fehler_;
    bool eingehaengt_ = false;
};

// A full disk refuses the change log first (it takes the entries before the database is
// written): the operator hears the log's reason, no row changes and the log stays whole.
TEST_F(Schreibfehler, AufEinemVollenDateisystemBleibtJedeZeileUndDerBedienerHoertEs) {
    KleinesDateisystem tmpfs(panel.pfad("Zyklora"));
    ASSERT_EQ(tmpfs.fehler(), "");
    ASSERT_NO_FATAL_FAILURE(starten());
    const std::vector<std::string> vorher = tabelle.inhalt();
    ASSERT_EQ(tabelle.inhalt("id = 1"), std::vector<std::string>{Zeile1Anfang});
    ASSERT_TRUE(tmpfs.fuellen());
    ASSERT_NO_FATAL_FAILURE(
        protokollVerweigert(0, "The change is not made: the change log '" +
                                   panel.pfad("Zyklora/Changes.db") + "' can not be written",
                            "full"));
    EXPECT_EQ(tabelle.inhalt(), vorher) << "no row changed";
    EXPECT_EQ(tabelle.pruefen(), "ok");
    // Space again: the same write-back is stored.
    tmpfs.leeren();
    ASSERT_NO_FATAL_FAILURE(gelingt(0, Zeile1A));
    EXPECT_EQ(logPruefen(), "");
    // A new panel shows what the file holds.
    const std::string gezeigt = Wechselbediener::anzeige(aufbau);
    ASSERT_NO_FATAL_FAILURE(starten());
    EXPECT_EQ(Wechselbediener::anzeige(aufbau), gezeigt);
}

// SQLite's default file system with a disk that goes bad: from the `ab`-th write, sync or
// delete on (counted from when it is set), each one fails with an I/O error and reaches nothing;
// with `nurDateien` only those of the files whose name holds that text (a file and its journal)
// count and fail.
// The rest passes through to the file system SQLite had by default, registered as default while a
// `KaputteFestplatte` lives.
class KaputteFestplatte {
  public:
    KaputteFestplatte() {
        echt_ = sqlite3_vfs_find(nullptr);
        vfs_ = *echt_;
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(Datei)) + echt_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.zName = "zyklora-kaputt";
        vfs_.pAppData = this;
        vfs_.xOpen = &oeffnen;
        vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) {
            KaputteFestplatte& p = *static_cast<KaputteFestplatte*>(v->pAppData);
            return p.betroffen(n) && faellt(p)
                       ? SQLITE_IOERR_DELETE
                       : echt(v)->xDelete(echt(v), n, s);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* o) {
            return echt(v)->xAccess(echt(v), n, f, o);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int l, char* o) {
            return echt(v)->xFullPathname(echt(v), n, l, o);
        };
        vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) { return echt(v)->xDlOpen(echt(v), n); };
        vfs_.xDlError = [](sqlite3_vfs* v, int l, char* o) { echt(v)->xDlError(echt(v), l, o); };
        vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) {
            return echt(v)->xDlSym(echt(v), h, n);
        };
        vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { echt(v)->xDlClose(echt(v), h); };
        vfs_.xRandomness = [](sqlite3_vfs* v, int l, char* o) {
            return echt(v)->xRandomness(echt(v), l, o);
        };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return echt(v)->xSleep(echt(v), us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* t) {
            return echt(v)->xCurrentTime(echt(v), t);
        };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int l, char* o) {
            return echt(v)->xGetLastError(echt(v), l, o);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return echt(v)->xCurrentTimeInt64(echt(v), t);
        };
        vfs_.xSetSystemCall = nullptr;
        vfs_.xGetSystemCall = nullptr;
        vfs_.xNextSystemCall = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~KaputteFestplatte() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(echt_, 1);
    }
    KaputteFestplatte(const KaputteFestplatte&) = delete;
    KaputteFestplatte& operator=(const KaputteFestplatte&) = delete;

    /// From the `ab`-th write, sync or delete on, counted from now, every one fails; -1: none.
    void ausfallenAb(int ab) {
        ab_ = ab;
        gezaehlt_ = 0;
    }
    /// The writes, syncs and deletes since `ausfallenAb`.
    int gezaehlt() const { return gezaehlt_; }
    /// From now on only the files opened later whose name holds `teil` count and fail.
    void nurDateien(std::string teil) { teil_ = std::move(teil); }

  private:
    struct Datei {
        sqlite3_file basis;
        sqlite3_file* echt;
        KaputteFestplatte* platte;
        bool betroffen;
    };
    bool betroffen(const char* name) const {
        return teil_.empty() || (name != nullptr && std::string(name).find(teil_) != std::string::npos);
    }
    static sqlite3_vfs* echt(sqlite3_vfs* v) {
        return static_cast<KaputteFestplatte*>(v->pAppData)->echt_;
    }
    static sqlite3_file* echt(sqlite3_file* f) { return reinterpret_cast<Datei*>(f)->echt; }
    // Whether this write, sync or delete fails.
    static bool faellt(sqlite3_file* f) {
        Datei* d = reinterpret_cast<Datei*>(f);
        return d->betroffen && faellt(*d->platte);
    }
    static bool faellt(KaputteFestplatte& p) {
        const int schritt = p.gezaehlt_++;
        return p.ab_ >= 0 && schritt >= p.ab_;
    }
    static int oeffnen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                       int* aus) {
        Datei* d = reinterpret_cast<Datei*>(f);
        d->echt = reinterpret_cast<sqlite3_file*>(d + 1);
        d->platte = static_cast<KaputteFestplatte*>(v->pAppData);
        d->betroffen = d->platte->betroffen(name);
        d->basis.pMethods = nullptr;
        const int rc = echt(v)->xOpen(echt(v), name, d->echt, flags, aus);
        if (d->echt->pMethods != nullptr) d->basis.pMethods = &Methoden;
        return rc;
    }
    static constexpr sqlite3_io_methods Methoden = {
        1,
        [](sqlite3_file* f) { return echt(f)->pMethods->xClose(echt(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return echt(f)->pMethods->xRead(echt(f), b, n, o);
        },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return faellt(f) ? SQLITE_IOERR_WRITE : echt(f)->pMethods->xWrite(echt(f), b, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 n) {
            return faellt(f) ? SQLITE_IOERR_TRUNCATE : echt(f)->pMethods->xTruncate(echt(f), n);
        },
        [](sqlite3_file* f, int s) {
            return faellt(f) ? SQLITE_IOERR_FSYNC : echt(f)->pMethods->xSync(echt(f), s);
        },
        [](sqlite3_file* f, sqlite3_int64* n) { return echt(f)->pMethods->xFileSize(echt(f), n); },
        [](sqlite3_file* f, int l) { return echt(f)->pMethods->xLock(echt(f), l); },
        [](sqlite3_file* f, int l) { return echt(f)->pMethods->xUnlock(echt(f), l); },
        [](sqlite3_file* f, int* o) { return echt(f)->pMethods->xCheckReservedLock(echt(f), o); },
        [](sqlite3_file* f, int op, void* a) {
            return echt(f)->pMethods->xFileControl(echt(f), op, a);
        },
        [](sqlite3_file* f) { return echt(f)->pMethods->xSectorSize(echt(f)); },
        [](sqlite3_file* f) { return echt(f)->pMethods->xDeviceCharacteristics(echt(f)); },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };

    sqlite3_vfs* echt_ = nullptr;
    sqlite3_vfs vfs_{};
    int ab_ = -1;
    int gezaehlt_ = 0;
    std::string teil_;
};

// Starts the panel on `platte` failing only for the files whose name holds `datei`, counts the
// steps of a write-back that is stored on it (set A, at least `mindestens`), then lets the disk
// fail from each of those steps on in turn: set B's write-back is refused as `abweisung` checks,
// and once the disk works again no row has changed and the log is whole. Set B is stored last.
void Schreibfehler::jederSchrittFaellt(KaputteFestplatte& platte, const char* datei,
                                       int mindestens, const std::function<void()>& abweisung) {
    platte.nurDateien(datei);
    ASSERT_NO_FATAL_FAILURE(starten());
    platte.ausfallenAb(-1);
    ASSERT_NO_FATAL_FAILURE(gelingt(0, Zeile1A));
    const int schritte = platte.gezaehlt();
    ASSERT_GE(schritte, mindestens) << "a write-back writes and syncs a journal and " << datei;
    const std::vector<std::string> vorher = tabelle.inhalt();
    for (int ab = 0; ab < schritte; ++ab) {
        SCOPED_TRACE("failing from step " + std::to_string(ab + 1) + " of " +
                     std::to_string(schritte));
        platte.ausfallenAb(ab);
        ASSERT_NO_FATAL_FAILURE(abweisung());
        platte.ausfallenAb(-1);
        // The disk works again: a reader rolls back what the failed write-back left.
        EXPECT_EQ(tabelle.inhalt(), vorher) << "no row changed";
        EXPECT_EQ(tabelle.pruefen(), "ok");
        EXPECT_EQ(logPruefen(), "");
    }
    ASSERT_NO_FATAL_FAILURE(gelingt(1, Zeile1B));
    EXPECT_EQ(logPruefen(), "");
}

// The preset database's disk goes bad (the change log's stays sound): at each step of a
// write-back in turn (the journal written and synced, the file written and synced, the journal
// deleted) the database keeps every row and the operator hears it.
TEST_F(Schreibfehler, EineFestplatteMitSchreibfehlernLaesstJedeZeileUndDerBedienerHoertEs) {
    KaputteFestplatte platte;
    jederSchrittFaellt(platte, "Zyklora.mdb", 5, [&] { misslingt(1, "disk I/O error"); });
}

// The change log's disk goes bad (the database's stays sound): at each step of the log's part
// of a write-back in turn, the change is not kept (refused before the database is written, or
// put back after), the operator hears the log's reason and the log stays whole.
TEST_F(Schreibfehler, EinLogMitSchreibfehlernLaesstJedeZeileUndDerBedienerHoertEs) {
    KaputteFestplatte platte;
    jederSchrittFaellt(platte, "Changes.db", 3,
                       [&] { protokollVerweigert(1, "Changes.db", "disk I/O error"); });
}

}  // namespace
}  // namespace zyklora::test
