/*
 * Keeps a tamper-evident change log in SQLite files: entries carry running numbers and an HMAC
 * that covers the entry before, and a keyed head row per file records where the file starts and
 * ends. A write has two halves: beginnen checks the end of the log and inserts rows without hashes
 * in an open transaction, and Offen::abschliessen adds the outcome, computes the hashes, rewrites
 * the head and commits. When the current file reaches its size limit, rotieren moves it aside and
 * starts a successor whose head carries on the number and hash of the last entry. The readers go
 * through teile, which lists the files in chain order with the current one last, and pruefen walks
 * that whole chain and reports the first break. Mutating calls report failure through a message or
 * an Ergebnis instead of letting a LaufzeitFehler out.
 */
#include "platform/services/Aenderungslog.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"

namespace zyklora::plattform {

namespace fs = std::filesystem;

namespace {

// The hash a first entry follows.
const std::string Anfangshash(2 * crypto_auth_hmacsha256_BYTES, '0');

// Each hash names what it is over first, so that an entry's hash can never pass as a head's.
constexpr const char* EintragsZweck = "zyklora change log entry 2";
constexpr const char* KopfZweck = "zyklora change log head 2";

// The order here is a contract: formFehler and eintragAus address columns by position, beginnen
// binds its values in this order, and Kopfzeile names the same 17 columns for the export. A column
// added or moved must be changed in all of them.
constexpr const char* Spalten =
    "Nr, Vorgang, Zeit, Benutzer, Stufe, Panel, Maschine, Art, Zeile, Element, Alt, Neu, "
    "Einheit, Bestaetigt, Grund, VorigerHash, Hash";

// Can run on a file that already has the tables, since each statement says IF NOT EXISTS. The
// CHECK on Id keeps Kopf to a single row, which is what lets kopfSchreiben replace it. Both
// callers run this inside a transaction, together with the head they write.
void schemaAnlegen(SqliteDatenbank& db) {
    db.ausfuehren(
        "CREATE TABLE IF NOT EXISTS Eintraege (Nr INTEGER PRIMARY KEY, Vorgang INTEGER NOT NULL, "
        "Zeit TEXT NOT NULL, Benutzer TEXT NOT NULL, Stufe INTEGER NOT NULL, Panel TEXT NOT NULL, "
        "Maschine TEXT NOT NULL, Art TEXT NOT NULL, Zeile TEXT NOT NULL, Element TEXT NOT NULL, "
        "Alt TEXT NOT NULL, Neu TEXT NOT NULL, Einheit TEXT NOT NULL, Bestaetigt TEXT NOT NULL, "
        "Grund TEXT NOT NULL, VorigerHash TEXT NOT NULL, Hash TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS EintraegeMaschine ON Eintraege (Maschine, Nr);"
        "CREATE TABLE IF NOT EXISTS Kopf (Id INTEGER PRIMARY KEY CHECK (Id = 1), "
        "Anfang INTEGER NOT NULL, AnfangsHash TEXT NOT NULL, Anzahl INTEGER NOT NULL, "
        "LetzterHash TEXT NOT NULL, LetzterVorgang INTEGER NOT NULL, Hash TEXT NOT NULL);");
}

// Each field with its length before it: no two different entries give the same bytes, however
// their texts are made (a field ending in what another begins with, separators inside texts).
class Hasher {
  public:
    Hasher(const Aenderungslog::Schluessel& schluessel, const char* zweck) {
        crypto_auth_hmacsha256_init(&zustand_, schluessel.data(), schluessel.size());
        feld(zweck);
    }
    void feld(const std::string& text) {
        unsigned char laenge[8];
        uint64_t n = text.size();
        // Writes the length as eight bytes, highest first, whatever the byte order of the machine:
        // a text of 258 bytes gives 0 0 0 0 0 0 1 2. A log therefore checks the same on another
        // platform.
        for (int i = 7; i >= 0; --i, n >>= 8) laenge[i] = static_cast<unsigned char>(n & 0xFF);
        crypto_auth_hmacsha256_update(&zustand_, laenge, sizeof laenge);
        crypto_auth_hmacsha256_update(
            &zustand_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    // Ends the hash and wipes the state, which was derived from the key. A Hasher is good for one
    // result: no feld or second hex may follow. The 32 bytes of the MAC become 64 hex characters
    // plus the closing null.
    std::string hex() {
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_final(&zustand_, mac);
        char text[2 * sizeof mac + 1];
        sodium_bin2hex(text, sizeof text, mac, sizeof mac);
        sodium_memzero(&zustand_, sizeof zustand_);
        return text;
    }

  private:
    crypto_auth_hmacsha256_state zustand_{};
};

// Compares in constant time, so that how long a check takes says nothing of a hash.
bool gleich(const std::string& a, const std::string& b) {
    // The size test has to come first, because sodium_memcmp reads a.size() bytes from both texts.
    // A missing or shortened hash thus compares as different without a read past its end.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// What is wrong with how the row `a` stands in the file, or nothing; asked before its values
// are read, since reading converts them. The hash covers the values
// as read, and SQLite converts what it reads ('2x' to 2, 'WRITE' would count as a write): a
// row holds exactly what the log writes, or it is taken as changed.
std::string formFehler(const SqliteAnweisung& a) {
    static constexpr int Zahlspalten[] = {0, 1, 4};  // Nr, Vorgang, Stufe
    for (int spalte = 0; spalte < a.spalten(); ++spalte) {
        const bool zahl = std::find(std::begin(Zahlspalten), std::end(Zahlspalten), spalte) !=
                          std::end(Zahlspalten);
        if (a.typ(spalte) != (zahl ? SQLITE_INTEGER : SQLITE_TEXT))
            return std::string("its column ") + a.spaltenName(spalte) + " is not " +
                   (zahl ? "a whole number" : "text");
    }
    // Column 7 is Art. The loop above has returned already unless it is stored as text, so this
    // read converts nothing.
    const std::string art = a.text(7);
    if (art != Aenderungslog::artText(Aenderungslog::Art::Schreiben) &&
        art != Aenderungslog::artText(Aenderungslog::Art::Grenzen))
        return "its kind '" + art + "' is none the log writes";
    return {};
}

// Reads by position in the order of Spalten, so the statement must select exactly those columns.
// An Art other than "limits" comes back as Schreiben, which is why callers that judge an entry ask
// formFehler first.
Aenderungslog::Eintrag eintragAus(const SqliteAnweisung& a) {
    Aenderungslog::Eintrag e;
    int s = 0;
    e.nr = a.ganzzahl(s++);
    e.vorgang = a.ganzzahl(s++);
    e.zeit = a.text(s++);
    e.benutzer = a.text(s++);
    e.stufe = static_cast<int>(a.ganzzahl(s++));
    e.panel = a.text(s++);
    e.maschine = a.text(s++);
    e.art = a.text(s++) == Aenderungslog::artText(Aenderungslog::Art::Grenzen)
                ? Aenderungslog::Art::Grenzen
                : Aenderungslog::Art::Schreiben;
    // The nine remaining columns, positions 8 to 16, are all text and are filled through pointers
    // in the order of Spalten. Reordering this list would swap values without any error.
    for (std::string* feld : {&e.zeile, &e.element, &e.alt, &e.neu, &e.einheit, &e.bestaetigt,
                              &e.grund, &e.vorigerHash, &e.hash})
        *feld = a.text(s++);
    return e;
}

using Kopf = Aenderungslog::Kopf;

// The state before any entry: with Anzahl 0 the first entry gets number 1, and it follows
// Anfangshash. The head's own hash stays empty, because beginnen takes just the other values on
// from here and abschliessen computes the hash when it writes the head.
Kopf anfangsKopf() {
    return Kopf{0, Anfangshash, 0, Anfangshash, 0, {}};
}

// Gives nothing both when the table is absent and when its row is. beginnen has to tell the two
// apart and asks for the table itself before it creates the schema. The hash is returned as read;
// checking it is up to the caller.
std::optional<Kopf> kopfLesen(SqliteDatenbank& db) {
    if (!db.hatTabelle("Kopf")) return std::nullopt;
    SqliteAnweisung a(db,
                      "SELECT Anfang, AnfangsHash, Anzahl, LetzterHash, LetzterVorgang, Hash "
                      "FROM Kopf WHERE Id = 1");
    if (!a.schritt()) return std::nullopt;
    return Kopf{a.ganzzahl(0), a.text(1), a.ganzzahl(2), a.text(3), a.ganzzahl(4), a.text(5)};
}

// Id is fixed at 1, so the insert replaces the one row there is. The caller must have put the
// keyed hash over the other five values into k.hash beforehand.
void kopfSchreiben(SqliteDatenbank& db, const Kopf& k) {
    SqliteAnweisung a(db,
                      "INSERT OR REPLACE INTO Kopf (Id, Anfang, AnfangsHash, Anzahl, "
                      "LetzterHash, LetzterVorgang, Hash) VALUES (1, ?, ?, ?, ?, ?, ?)");
    a.binde(1, k.anfang);
    a.binde(2, k.anfangsHash);
    a.binde(3, k.anzahl);
    a.binde(4, k.letzterHash);
    a.binde(5, k.letzterVorgang);
    a.binde(6, k.hash);
    a.schritt();
}

// Two names are the same file when device and inode agree, which is how a second hard link is
// recognised. If either name can not be looked up, the answer is false.
bool gleicheDatei(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string nichtGemachtText(const std::string& pfad, const std::string& grund) {
    return "The change is not made: the change log '" + pfad + "' can not be written (" + grund +
           ").";
}

}  // namespace

const char* Aenderungslog::Kopfzeile =
    "Nr,Operation,Time (UTC),User,Level,Panel,Machine,Kind,Row,Element,Old,New,Unit,Confirmed,"
    "Refused,Previous hash,Hash";

// One file of the set with its head (none when it has none or can not be read).
struct Aenderungslog::Teil {
    std::string pfad;
    std::optional<Kopf> kopf;
    std::string fehler;  // why the head could not be read
};

// sodium_init gives 0 on success, 1 when the library was already started and -1 on failure, so
// both good cases count as ready. The result is kept, and beginnen and pruefen ask for it before
// they hash anything. A hoechstBytes of 0 turns rotation off.
Aenderungslog::Aenderungslog(std::string pfad, const Schluessel& schluessel,
                             std::uintmax_t hoechstBytes)
    : pfad_(std::move(pfad)),
      schluessel_(schluessel),
      hoechstBytes_(hoechstBytes),
      bereit_(sodium_init() >= 0) {}

// sodium_memzero is used because a plain memset on memory about to be released may be optimised
// away, leaving the key behind.
Aenderungslog::~Aenderungslog() {
    sodium_memzero(schluessel_.data(), schluessel_.size());
}

// These texts are stored in the Art column and also go into each entry's hash. Changing one would
// make formFehler refuse the existing entries of that kind and their hashes no longer match.
const char* Aenderungslog::artText(Art art) {
    return art == Art::Grenzen ? "limits" : "write";
}

// UTC in a fixed width with leading zeros, so that comparing two times as text orders them in
// time; exportieren relies on this. gmtime_r fills a local struct, so threads share no buffer.
std::string Aenderungslog::jetzt() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Covers every field of the entry but its own hash, with numbers as decimal text. Because
// vorigerHash is among them, changing one entry breaks the link of all that follow. The order and
// the set of fields are part of the format: altering them makes existing logs fail pruefen.
std::string Aenderungslog::hashVon(const Eintrag& e) const {
    Hasher h(schluessel_, EintragsZweck);
    for (const std::string& feld :
         {std::to_string(e.nr), std::to_string(e.vorgang), e.zeit, e.benutzer,
          std::to_string(e.stufe), e.panel, e.maschine, std::string(artText(e.art)), e.zeile,
          e.element, e.alt, e.neu, e.einheit, e.bestaetigt, e.grund, e.vorigerHash})
        h.feld(feld);
    return h.hex();
}

// Takes single values instead of a Kopf because rotieren and abschliessen need the hash while they
// are still building one. All the head's other fields are covered, so none can be changed on its
// own without the key.
std::string Aenderungslog::kopfHashVon(int64_t anfang, const std::string& anfangsHash,
                                       int64_t anzahl, const std::string& letzterHash,
                                       int64_t letzterVorgang) const {
    Hasher h(schluessel_, KopfZweck);
    h.feld(std::to_string(anfang));
    h.feld(anfangsHash);
    h.feld(std::to_string(anzahl));
    h.feld(letzterHash);
    h.feld(std::to_string(letzterVorgang));
    return h.hex();
}

// Collects the files moved aside, then the current one, each with its head. The heads are read
// here but not checked against their keyed hash; pruefen does that. Throws a LaufzeitFehler when
// the folder can not be read, while a single bad file stays in the list with its reason.
std::vector<Aenderungslog::Teil> Aenderungslog::teile() const {
    const fs::path aktuell(pfad_);
    const std::string stamm = aktuell.stem().string() + "-";
    const std::string endung = aktuell.extension().string();
    std::vector<Teil> gedreht;
    std::error_code fehler;
    for (const fs::directory_entry& d : fs::directory_iterator(
             aktuell.parent_path().empty() ? fs::path(".") : aktuell.parent_path(), fehler)) {
        const std::string name = d.path().filename().string();
        // For a current file "log.db" this takes names such as "log-x.db". The length test asks
        // for at least one character between the two parts, so "log-.db" is passed over. The
        // successor that rotieren prepares, "log.db.new", does not begin with "log-" and is not
        // taken either.
        if (name.size() <= stamm.size() + endung.size() || !name.starts_with(stamm) ||
            !name.ends_with(endung) || !d.is_regular_file())
            continue;
        const std::string pfad = (aktuell.parent_path() / name).string();
        // A rotation cut off after its link and before the new file took the name: that file
        // is still the current one, not a second copy of it.
        if (gleicheDatei(pfad, pfad_)) continue;
        gedreht.push_back(Teil{pfad, std::nullopt, {}});
    }
    // A folder that can not be opened gives an end iterator and the loop above simply does not
    // run, so the error must be asked for here. Otherwise beginnen would take the empty list to
    // mean that no older files exist and start a new chain.
    if (fehler)
        throw LaufzeitFehler(SqliteDatenbank::KannNichtOeffnen,
                             "the folder of '" + pfad_ + "' can not be read: " + fehler.message(),
                             "Aenderungslog");
    // Keeps a LaufzeitFehler within the one file it concerns: the reason goes into t.fehler, and
    // the file stays in the list, so that pruefen can name it rather than lose sight of it.
    const auto kopfDazu = [](Teil& t) {
        try {
            SqliteDatenbank db(t.pfad, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
            t.kopf = kopfLesen(db);
            if (!t.kopf) t.fehler = "its head is missing";
        } catch (const LaufzeitFehler& f) {
            t.fehler = f.beschreibung();
        }
    };
    for (Teil& t : gedreht) kopfDazu(t);
    // In the order of the chain, which the heads hold; the name's time alone may tie.
    std::stable_sort(gedreht.begin(), gedreht.end(), [](const Teil& a, const Teil& b) {
        // Files without a head come first, ordered by path, since they have no place in the chain
        // to sort by. The others follow by how many entries came before them: heads starting at 0,
        // 40 and 95 stand in that order, whatever the files are called.
        if (a.kopf.has_value() != b.kopf.has_value()) return !a.kopf.has_value();
        if (!a.kopf) return a.pfad < b.pfad;
        return a.kopf->anfang < b.kopf->anfang;
    });
    // The current file is put last without being sorted in. neueste and letzterSchreibvorgang walk
    // backwards and so meet it first, and pruefen sees from the last element whether it is there
    // at all.
    if (fs::is_regular_file(pfad_, fehler)) {
        Teil t{pfad_, std::nullopt, {}};
        kopfDazu(t);
        gedreht.push_back(std::move(t));
    }
    return gedreht;
}

std::vector<std::string> Aenderungslog::dateien() const {
    std::vector<std::string> namen;
    for (const Teil& t : teile()) namen.push_back(t.pfad);
    return namen;
}

// Moves the full current file aside under a dated name and puts a new file in its place whose
// head continues the chain where it ends. The name is linked first (never over an existing
// file), the new file is made whole under a name of its own and then renamed over the current
// name: cut off anywhere, the log is either as before or rotated, never without its end.
// Returns the reason when it can not be done (nothing changed then but a dated link, which the
// next attempt recognises).
std::string Aenderungslog::rotieren(SqliteDatenbank& db) {
    const std::optional<Kopf> kopf = kopfLesen(db);
    if (!kopf) return "its head is missing";
    // An earlier attempt may have stopped after its link. If a dated name already points to the
    // current file, it is used again, so that the same entries do not end up under two dated
    // names.
    bool verlinkt = false;
    const fs::path aktuell(pfad_);
    std::error_code egal;
    for (const fs::directory_entry& d : fs::directory_iterator(aktuell.parent_path(), egal))
        if (d.path().filename().string().starts_with(aktuell.stem().string() + "-") &&
            gleicheDatei(d.path().string(), pfad_))
            verlinkt = true;
    if (!verlinkt) {
        const std::time_t t = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char zeit[32];
        std::strftime(zeit, sizeof zeit, "%Y%m%d-%H%M%S", &utc);
        const std::string basis =
            (aktuell.parent_path() / (aktuell.stem().string() + "-" + zeit)).string();
        // The first try uses the bare time, the next ones add "-2", "-3" and so on up to "-100",
        // for rotations within the same second. Any error other than a taken name ends the search
        // at once.
        for (int n = 1; !verlinkt; ++n) {
            const std::string name =
                basis + (n == 1 ? "" : "-" + std::to_string(n)) + aktuell.extension().string();
            // link fails with EEXIST instead of overwriting, so testing for a free name and taking
            // it are one step. Afterwards both names lead to the same file, and the current name
            // has not been touched.
            if (::link(pfad_.c_str(), name.c_str()) == 0) {
                verlinkt = true;
            } else if (errno != EEXIST || n >= 100) {
                return "it can not be moved aside to '" + name + "': " + std::strerror(errno);
            }
        }
    }
    const std::string neu = pfad_ + ".new";
    std::error_code entfernt;
    // A successor left over from an attempt that was cut off is removed first, so that the new
    // file is not built on old contents. That there is usually none is no error, hence the ignored
    // code.
    fs::remove(neu, entfernt);
    try {
        SqliteDatenbank nachfolger(neu, SqliteDatenbank::Modus::Anlegen, SqliteDatenbank::WarteMs);
        SqliteTransaktion transaktion(nachfolger);
        schemaAnlegen(nachfolger);
        // The successor starts empty, so its start and its end are the same point. If the full
        // file ends with entry 40, the new head has Anfang 40 and Anzahl 40 and names the hash of
        // entry 40 twice; the next entry becomes 41 and follows that hash.
        kopfSchreiben(nachfolger, Kopf{kopf->anzahl, kopf->letzterHash, kopf->anzahl,
                                       kopf->letzterHash, kopf->letzterVorgang,
                                       kopfHashVon(kopf->anzahl, kopf->letzterHash, kopf->anzahl,
                                                   kopf->letzterHash, kopf->letzterVorgang)});
        transaktion.bestaetigen();
    } catch (const LaufzeitFehler& f) {
        fs::remove(neu, entfernt);
        return "the file to continue it can not be made: " + f.beschreibung();
    }
    // The try block has ended by now, so the new database is closed before its file changes name.
    // rename replaces the current name in one step, and the old contents stay reachable through
    // the dated link.
    if (std::rename(neu.c_str(), pfad_.c_str()) != 0) {
        // The reason is taken before the clean-up, because removing the file may overwrite errno.
        const std::string grund = std::strerror(errno);
        fs::remove(neu, entfernt);
        return "the file to continue it can not take its place: " + grund;
    }
    return {};
}

// First half of a write. On success the rows stand in an open transaction owned by the returned
// Offen, and nothing counts until abschliessen commits. On failure the result is null and meldung
// says why. This lets the caller record a change before making it and refuse the change when the
// log can not take it.
std::unique_ptr<Aenderungslog::Offen> Aenderungslog::beginnen(std::vector<Eintrag> eintraege,
                                                              std::string& meldung) {
    const auto nichtGemacht = [&](const std::string& grund) {
        meldung = nichtGemachtText(pfad_, grund);
        return nullptr;
    };
    if (!bereit_) return nichtGemacht("the hash library can not start");
    try {
        // Runs at most twice: only the first pass may rotate, and the second then works on the
        // successor. Everything is opened and checked afresh, since the first pass held the file
        // now moved aside.
        for (int versuch = 0;; ++versuch) {
            auto db = std::make_unique<SqliteDatenbank>(pfad_, SqliteDatenbank::Modus::Anlegen,
                                                        SqliteDatenbank::WarteMs);
            auto transaktion = std::make_unique<SqliteTransaktion>(*db);
            // Must be asked before schemaAnlegen, which creates the table. After that call a new
            // file and one whose head row was deleted would look the same.
            const bool neu = !db->hatTabelle("Kopf");
            schemaAnlegen(*db);
            // The head is checked against the last entry before anything is added: a log
            // someone cut or changed at its end is not continued as if it were whole.
            std::optional<Kopf> kopf = kopfLesen(*db);
            SqliteAnweisung ende(
                *db, std::string("SELECT ") + Spalten + " FROM Eintraege ORDER BY Nr DESC LIMIT 1");
            const bool hatEintraege = ende.schritt();
            // The form is judged before eintragAus reads the values, because reading converts
            // them. The result is used further down, where the last entry is held against the
            // head.
            const bool endeInForm = hatEintraege && formFehler(ende).empty();
            const Eintrag letzter = hatEintraege ? eintragAus(ende) : Eintrag{};
            if (kopf) {
                if (!gleich(kopf->hash, kopfHashVon(kopf->anfang, kopf->anfangsHash, kopf->anzahl,
                                                    kopf->letzterHash, kopf->letzterVorgang)))
                    return nichtGemacht(
                        "its head does not match its keyed hash; check it with verify");
                // With entries, the head must name the number and hash of the last one, and that
                // entry must match its own keyed hash. Without entries, as right after a rotation,
                // start and end of the head must agree: Anfang 40 with Anzahl 40 passes, Anfang 40
                // with Anzahl 45 means five entries are gone.
                const bool passt = hatEintraege ? kopf->anzahl == letzter.nr &&
                                                      gleich(kopf->letzterHash, letzter.hash) &&
                                                      gleich(letzter.hash, hashVon(letzter)) &&
                                                      endeInForm
                                                : kopf->anzahl == kopf->anfang &&
                                                      gleich(kopf->letzterHash, kopf->anfangsHash);
                if (!passt)
                    return nichtGemacht(
                        "its last entries do not match its head; check it with verify");
            } else if (hatEintraege || !neu) {
                // A file counts as new only if it had no Kopf table and holds no entries. Entries
                // without a head, or a Kopf table without its row, are refused, since a fresh head
                // would hide what was removed.
                return nichtGemacht("its head is missing; check it with verify");
            } else {
                // A new file begins the chain, unless files moved aside hold its beginning:
                // then the file that continued them is gone, and with it their end.
                for (const Teil& t : teile())
                    if (t.pfad != pfad_)
                        return nichtGemacht(
                            "its newest file is missing while older ones are there; check it with "
                            "verify");
                kopf = anfangsKopf();
            }
            // Over its size, and with entries of its own, the file is moved aside before this
            // write: never silently, a file that can not be moved refuses the change.
            std::error_code fehlt;
            const std::uintmax_t groesse = fs::file_size(pfad_, fehlt);
            // A file with no entries of its own is not rotated even if it is over the limit; with
            // a very small limit each write would otherwise only produce another empty file. The
            // size is taken before the insert, so a file may pass its limit by the one operation
            // that fills it. If the size can not be read, the write goes on without rotating.
            if (hoechstBytes_ > 0 && !fehlt && groesse >= hoechstBytes_ &&
                kopf->anzahl > kopf->anfang && versuch == 0) {
                const std::string grund = rotieren(*db);
                if (!grund.empty())
                    return nichtGemacht("it is full (" + std::to_string(groesse) +
                                        " bytes, its limit " + std::to_string(hoechstBytes_) +
                                        ") and " + grund);
                continue;  // this transaction is on the file moved aside: begin on the new one
            }
            const std::string zeit = jetzt();
            // All entries of one call share one operation number, while each gets its own Nr.
            // After a head with 40 entries and operation 7, two entries become 41 and 42, both of
            // operation 8.
            const int64_t vorgang = kopf->letzterVorgang + 1;
            int64_t nr = kopf->anzahl;
            // The two hash columns start as empty text because the hash also covers Bestaetigt and
            // Grund, which are final only in abschliessen. The columns are NOT NULL, so they can
            // not simply be left out.
            SqliteAnweisung einfuegen(*db, std::string("INSERT INTO Eintraege (") + Spalten +
                                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                               "?, ?, '', '')");
            for (Eintrag& e : eintraege) {
                e.nr = ++nr;
                e.vorgang = vorgang;
                // A time given by the caller is kept. The others get the one time taken above, so
                // that entries of one operation do not differ by a second.
                if (e.zeit.empty()) e.zeit = zeit;
                e.vorigerHash.clear();
                e.hash.clear();
                int stelle = 0;
                einfuegen.binde(++stelle, e.nr);
                einfuegen.binde(++stelle, e.vorgang);
                for (const std::string* feld : {&e.zeit, &e.benutzer})
                    einfuegen.binde(++stelle, *feld);
                einfuegen.binde(++stelle, static_cast<int64_t>(e.stufe));
                for (const std::string* feld : {&e.panel, &e.maschine})
                    einfuegen.binde(++stelle, *feld);
                einfuegen.binde(++stelle, std::string(artText(e.art)));
                for (const std::string* feld :
                     {&e.zeile, &e.element, &e.alt, &e.neu, &e.einheit, &e.bestaetigt, &e.grund})
                    einfuegen.binde(++stelle, *feld);
                einfuegen.schritt();
                einfuegen.zuruecksetzen();
            }
            // Moving the pointers leaves the database object where it is, so the statements
            // prepared on it still have their connection when they end with this scope. Without
            // entries, as from anlegen, the operation number stays as the head had it and none is
            // used up.
            return std::unique_ptr<Offen>(
                new Offen(*this, std::move(db), std::move(transaktion), std::move(eintraege), *kopf,
                          nr > kopf->anzahl ? vorgang : kopf->letzterVorgang));
        }
    } catch (const LaufzeitFehler& f) {
        return nichtGemacht(f.beschreibung());
    }
}

Aenderungslog::Offen::Offen(const Aenderungslog& log, std::unique_ptr<SqliteDatenbank> db,
                            std::unique_ptr<SqliteTransaktion> transaktion,
                            std::vector<Eintrag> eintraege, const Kopf& kopf,
                            int64_t letzterVorgang)
    : log_(log),
      db_(std::move(db)),
      transaktion_(std::move(transaktion)),
      eintraege_(std::move(eintraege)),
      anfang_(kopf.anfang),
      anfangsHash_(kopf.anfangsHash),
      anzahlVorher_(kopf.anzahl),
      vorigerHash_(kopf.letzterHash),
      letzterVorgang_(letzterVorgang) {}

// Dropping an Offen that was not concluded takes the begun entries back, so an abandoned write
// leaves neither rows nor a changed head.
Aenderungslog::Offen::~Offen() {
    // The transaction first: its rollback needs the connection.
    transaktion_.reset();
    db_.reset();
}

// Second half of a write, usable once: success and failure both release the transaction, and a
// further call is answered with a refusal. mitErgebnis must hold the same entries in the same
// order as given to beginnen, now with Bestaetigt and Grund filled in.
Aenderungslog::Ergebnis Aenderungslog::Offen::abschliessen(
    const std::vector<Eintrag>& mitErgebnis) {
    // Gives up the transaction and then the connection before the message is returned, so the file
    // is not held while the caller deals with the failure.
    const auto nichtGemacht = [&](const std::string& grund) {
        transaktion_.reset();
        db_.reset();
        return Ergebnis{false, nichtGemachtText(log_.pfad_, grund)};
    };
    if (!transaktion_) return {false, nichtGemachtText(log_.pfad_, "the write was concluded")};
    if (mitErgebnis.size() != eintraege_.size())
        return nichtGemacht("the outcome has " + std::to_string(mitErgebnis.size()) +
                            " entries, the write " + std::to_string(eintraege_.size()));
    try {
        SqliteAnweisung setzen(*db_,
                               "UPDATE Eintraege SET Bestaetigt = ?, Grund = ?, "
                               "VorigerHash = ?, Hash = ? WHERE Nr = ?");
        std::string letzter = vorigerHash_;
        for (std::size_t i = 0; i < eintraege_.size(); ++i) {
            Eintrag& e = eintraege_[i];
            const Eintrag& m = mitErgebnis[i];
            // The outcome belongs to the change begun, not to another one.
            if (m.art != e.art || m.maschine != e.maschine || m.zeile != e.zeile ||
                m.element != e.element || m.alt != e.alt || m.neu != e.neu ||
                m.einheit != e.einheit)
                return nichtGemacht("outcome " + std::to_string(i + 1) + " (" + m.element +
                                    ") is not that of the entry begun (" + e.element + ")");
            e.bestaetigt = m.bestaetigt;
            e.grund = m.grund;
            // The hash may be computed only when Bestaetigt, Grund and the previous hash are in
            // place, since it covers all three. If the log ended with entry 40, entry 41 takes the
            // hash of 40, and entry 42 then takes the one just made for 41.
            e.vorigerHash = letzter;
            e.hash = log_.hashVon(e);
            letzter = e.hash;
            setzen.binde(1, e.bestaetigt);
            setzen.binde(2, e.grund);
            setzen.binde(3, e.vorigerHash);
            setzen.binde(4, e.hash);
            setzen.binde(5, e.nr);
            setzen.schritt();
            setzen.zuruecksetzen();
        }
        // Without entries the end stays where it was; eintraege_.back() may not be called on an
        // empty list.
        const int64_t ende = eintraege_.empty() ? anzahlVorher_ : eintraege_.back().nr;
        // The head is written in the same transaction as the hashes. If they were committed apart,
        // a stop in between would leave a head that does not fit the last entry, and beginnen
        // would refuse every later write.
        kopfSchreiben(
            *db_, Kopf{anfang_, anfangsHash_, ende, letzter, letzterVorgang_,
                       log_.kopfHashVon(anfang_, anfangsHash_, ende, letzter, letzterVorgang_)});
        transaktion_->bestaetigen();
        transaktion_.reset();
        db_.reset();
        return {true, {}};
    } catch (const LaufzeitFehler& f) {
        return nichtGemacht(f.beschreibung());
    }
}

// Makes a missing log by running an empty write: the schema and a keyed head with 0 entries, which
// pruefen accepts. An existing file is left as it is and not checked here. If older files are
// there without the current one, beginnen refuses.
Aenderungslog::Ergebnis Aenderungslog::anlegen() {
    std::error_code fehlt;
    if (fs::is_regular_file(pfad_, fehlt)) return {true, {}};
    std::string meldung;
    std::unique_ptr<Offen> offen = beginnen({}, meldung);
    if (!offen) return {false, meldung};
    return offen->abschliessen({});
}

// For changes whose outcome is already known. beginnen works on its own copy, and the caller's
// entries then serve as the outcome. An empty list succeeds without touching the file.
Aenderungslog::Ergebnis Aenderungslog::anhaengen(std::vector<Eintrag> eintraege) {
    if (eintraege.empty()) return {true, {}};
    std::string meldung;
    std::unique_ptr<Offen> offen = beginnen(eintraege, meldung);
    if (!offen) return {false, meldung};
    return offen->abschliessen(eintraege);
}

// Returns the first break in the chain, or nothing when all files hold together. Number and hash
// run on across the file borders through erwartet and vorig. Entry number 0 in a Bruch means that
// the fault belongs to a file, a head or the library rather than to one entry.
std::optional<Aenderungslog::Bruch> Aenderungslog::pruefen() const {
    if (!bereit_) return Bruch{0, "the hash library can not start"};
    const std::string n = "entry ";
    try {
        const std::vector<Teil> alle = teile();
        if (alle.empty()) return Bruch{0, "the change log '" + pfad_ + "' does not exist"};
        int64_t erwartet = 1;
        std::string vorig = Anfangshash;
        for (const Teil& t : alle) {
            const std::string datei = " (in '" + t.pfad + "')";
            // The entries are the truth the head is held to: they are walked first, so that
            // a wrong key or a changed entry names the entry, not the head.
            const bool kopfGut =
                t.kopf && gleich(t.kopf->hash,
                                 kopfHashVon(t.kopf->anfang, t.kopf->anfangsHash, t.kopf->anzahl,
                                             t.kopf->letzterHash, t.kopf->letzterVorgang));
            // How many entries lie before this file, and the hash it has to continue from. Both
            // are kept because erwartet and vorig move on while the entries are read, and the head
            // is compared with them afterwards.
            const int64_t anfang = erwartet - 1;
            const std::string anfangsHash = vorig;
            const auto fehlendeDatei = [&](int64_t bis) {
                return Bruch{erwartet, n + std::to_string(erwartet) + " to " + std::to_string(bis) +
                                           " are missing: the file of the log that held them "
                                           "was removed" +
                                           datei};
            };
            SqliteDatenbank db(t.pfad, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
            if (!db.hatTabelle("Eintraege"))
                return Bruch{0, "'" + t.pfad + "' is no change log (its tables are missing)"};
            SqliteAnweisung a(db, std::string("SELECT ") + Spalten + " FROM Eintraege ORDER BY Nr");
            while (a.schritt()) {
                // Before the values are read: reading converts them, and their types with them.
                const std::string form = formFehler(a);
                const Eintrag e = eintragAus(a);
                // Nr is the primary key and the rows come in its order, so another number here
                // means a gap or a file that overlaps the one before. This is tested ahead of form
                // and hash, so that a removed entry is reported as such.
                if (e.nr != erwartet) {
                    // Tells a whole missing file from a single missing entry. With files for 1 to
                    // 40, 41 to 90 and 91 on, and the second removed, the third begins with 91
                    // while 41 is expected; its valid head says Anfang 90, so 41 to 90 are
                    // reported. A head that fails its hash is not relied on for this.
                    if (erwartet - 1 == anfang && kopfGut && t.kopf->anfang == e.nr - 1 &&
                        e.nr > erwartet)
                        return fehlendeDatei(e.nr - 1);
                    return Bruch{erwartet,
                                 n + std::to_string(erwartet) + " is missing (removed)" + datei};
                }
                if (!form.empty())
                    return Bruch{e.nr, n + std::to_string(e.nr) + " is not stored as the log "
                                           "writes it (" + form + ": changed)" + datei};
                if (!gleich(e.vorigerHash, vorig))
                    return Bruch{e.nr, n + std::to_string(e.nr) + " does not follow entry " +
                                           std::to_string(e.nr - 1) +
                                           " (an entry removed, put in or moved)" + datei};
                if (!gleich(e.hash, hashVon(e)))
                    return Bruch{e.nr, n + std::to_string(e.nr) +
                                           " does not match its keyed hash (changed or put in)" +
                                           datei};
                vorig = e.hash;
                ++erwartet;
            }
            if (!t.kopf)
                return Bruch{0, "'" + t.pfad + "' is no part of the change log: " + t.fehler};
            const Kopf& k = *t.kopf;
            if (!kopfGut)
                return Bruch{0, "the head of the chain in '" + t.pfad +
                                    "' does not match its keyed hash (changed)"};
            // The same case for a file that has no entries yet, such as a fresh successor: no row
            // could show the gap, so the head's Anfang has to.
            if (erwartet - 1 == anfang && k.anfang > anfang) return fehlendeDatei(k.anfang);
            if (k.anfang != anfang || !gleich(k.anfangsHash, anfangsHash))
                return Bruch{anfang + 1, n + std::to_string(anfang + 1) +
                                             " does not follow the file before" + datei};
            const int64_t anzahl = erwartet - 1;
            // Catches entries cut off at the end, which leave the remaining chain intact. If the
            // head counts 95 and the last row is 90, entry 91 is named as missing.
            if (k.anzahl > anzahl)
                return Bruch{anzahl + 1,
                             n + std::to_string(anzahl + 1) + " is missing: the log held " +
                                 std::to_string(k.anzahl) + " entries (removed)" + datei};
            // The opposite case: the head is genuine but names an earlier end. A head for 90 over
            // rows up to 95 points to entry 91.
            if (k.anzahl < anzahl || !gleich(k.letzterHash, vorig))
                return Bruch{k.anzahl + 1, n + std::to_string(k.anzahl + 1) +
                                               " is not the one the head of the chain names "
                                               "(an older head put back)" +
                                               datei};
        }
        // teile puts the current file last whenever it exists, so another path here means it is
        // gone. The files before it can be perfectly in order, which is why this needs a test of
        // its own.
        if (alle.back().pfad != pfad_)
            return Bruch{erwartet, n + std::to_string(erwartet) +
                                       " on are missing: the current file '" + pfad_ +
                                       "' of the log was removed"};
        return std::nullopt;
    } catch (const LaufzeitFehler& f) {
        return Bruch{0, f.beschreibung()};
    }
}

// Returns the entries of all files, oldest first, as stored; whether they are genuine is for
// pruefen to say. A file without the table is passed over, but one that can not be opened lets a
// LaufzeitFehler out to the caller.
std::vector<Aenderungslog::Eintrag> Aenderungslog::eintraege() const {
    std::vector<Eintrag> alle;
    for (const Teil& t : teile()) {
        SqliteDatenbank db(t.pfad, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        if (!db.hatTabelle("Eintraege")) continue;
        SqliteAnweisung a(db, std::string("SELECT ") + Spalten + " FROM Eintraege ORDER BY Nr");
        while (a.schritt()) alle.push_back(eintragAus(a));
    }
    return alle;
}

std::vector<Aenderungslog::Eintrag> Aenderungslog::neueste(const std::string& maschine,
                                                           std::size_t hoechstens) const {
    std::vector<Eintrag> liste;
    const std::vector<Teil> alle = teile();
    // Goes from the newest file back and stops once enough are found. Asked for 10 with 4 in the
    // current file, it takes up to 6 from the one before, so the list stays newest first across
    // files.
    for (auto t = alle.rbegin(); t != alle.rend() && liste.size() < hoechstens; ++t) {
        SqliteDatenbank db(t->pfad, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        if (!db.hatTabelle("Eintraege")) continue;
        SqliteAnweisung a(db, std::string("SELECT ") + Spalten +
                                  " FROM Eintraege WHERE Maschine = ? ORDER BY Nr DESC LIMIT ?");
        a.binde(1, maschine);
        a.binde(2, static_cast<int64_t>(hoechstens - liste.size()));
        while (a.schritt()) liste.push_back(eintragAus(a));
    }
    return liste;
}

// Finds the newest write on the machine with at least one confirmed entry and returns all its
// entries there, in the order written, including those that were not confirmed. Empty when there
// is no such write.
std::vector<Aenderungslog::Eintrag> Aenderungslog::letzterSchreibvorgang(
    const std::string& maschine) const {
    std::vector<Eintrag> vorgang;
    const std::vector<Teil> alle = teile();
    // An operation lies in one file: it is begun and concluded on the same one.
    for (auto t = alle.rbegin(); t != alle.rend(); ++t) {
        SqliteDatenbank db(t->pfad, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        if (!db.hatTabelle("Eintraege")) continue;
        SqliteAnweisung letzter(db,
                                "SELECT Vorgang FROM Eintraege WHERE Maschine = ? AND Art = ? "
                                "AND Bestaetigt <> '' ORDER BY Nr DESC LIMIT 1");
        letzter.binde(1, maschine);
        letzter.binde(2, std::string(artText(Art::Schreiben)));
        // No confirmed write in this file, which is normal soon after a rotation, so the next
        // older one is tried.
        if (!letzter.schritt()) continue;
        SqliteAnweisung a(db, std::string("SELECT ") + Spalten +
                                  " FROM Eintraege WHERE Vorgang = ? AND Maschine = ? ORDER BY Nr");
        a.binde(1, letzter.ganzzahl(0));
        a.binde(2, maschine);
        while (a.schritt()) vorgang.push_back(eintragAus(a));
        break;
    }
    return vorgang;
}

// Everything is read before the header goes out, so a log that can not be read leaves the output
// untouched. Both bounds are inclusive and an empty one is open. They are compared as text: a bis
// given as a day alone sorts before every time on that day and so leaves that day out.
Aenderungslog::Ergebnis Aenderungslog::exportieren(std::ostream& ausgabe, const std::string& von,
                                                   const std::string& bis) const {
    std::vector<Eintrag> alle;
    try {
        alle = eintraege();
    } catch (const LaufzeitFehler& f) {
        return {false, "The change log can not be read: " + f.beschreibung()};
    }
    ausgabe << Kopfzeile << '\n';
    for (const Eintrag& e : alle) {
        // The times are all of one form, so their text orders as the moments do.
        if ((!von.empty() && e.zeit < von) || (!bis.empty() && e.zeit > bis)) continue;
        csvZeile(ausgabe, {std::to_string(e.nr), std::to_string(e.vorgang), e.zeit, e.benutzer,
                           std::to_string(e.stufe), e.panel, e.maschine,
                           std::string(artText(e.art)), e.zeile, e.element, e.alt, e.neu,
                           e.einheit, e.bestaetigt, e.grund, e.vorigerHash, e.hash});
    }
    // Without the flush, text still in the buffer could fail to be written after the test below
    // had already reported success.
    ausgabe.flush();
    if (!ausgabe) return {false, "The export can not be written."};
    return {true, {}};
}

}  // namespace zyklora::plattform
