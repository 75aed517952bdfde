#include "platform/services/Aenderungslog.h"

#include <sodium.h>

#include <ctime>
#include <filesystem>

#include "platform/LaufzeitFehler.h"
#include "platform/services/SqliteAnweisung.h"
#include "platform/services/SqliteDatenbank.h"
#include "platform/services/SqliteTransaktion.h"

namespace zyklora::plattform {

namespace {

// The hash a first entry follows.
const std::string Anfangshash(2 * crypto_auth_hmacsha256_BYTES, '0');

// Each hash names what it is over first, so that an entry's hash can never pass as a head's.
constexpr const char* EintragsZweck = "zyklora change log entry 1";
constexpr const char* KopfZweck = "zyklora change log head 1";

constexpr const char* Spalten =
    "Nr, Zeit, Benutzer, Stufe, Panel, Maschine, Art, Zeile, Element, Alt, Neu, Bestaetigt, "
    "Grund, VorigerHash, Hash";

void schemaAnlegen(SqliteDatenbank& db) {
    db.ausfuehren(
        "CREATE TABLE IF NOT EXISTS Eintraege (Nr INTEGER PRIMARY KEY, Zeit TEXT NOT NULL, "
        "Benutzer TEXT NOT NULL, Stufe INTEGER NOT NULL, Panel TEXT NOT NULL, "
        "Maschine TEXT NOT NULL, Art TEXT NOT NULL, Zeile TEXT NOT NULL, Element TEXT NOT NULL, "
        "Alt TEXT NOT NULL, Neu TEXT NOT NULL, Bestaetigt TEXT NOT NULL, Grund TEXT NOT NULL, "
        "VorigerHash TEXT NOT NULL, Hash TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS Kopf (Id INTEGER PRIMARY KEY CHECK (Id = 1), "
        "Anzahl INTEGER NOT NULL, LetzterHash TEXT NOT NULL, Hash TEXT NOT NULL);");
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
        for (int i = 7; i >= 0; --i, n >>= 8) laenge[i] = static_cast<unsigned char>(n & 0xFF);
        crypto_auth_hmacsha256_update(&zustand_, laenge, sizeof laenge);
        crypto_auth_hmacsha256_update(&zustand_,
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      text.size());
    }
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
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

Aenderungslog::Eintrag eintragAus(const SqliteAnweisung& a) {
    Aenderungslog::Eintrag e;
    e.nr = a.ganzzahl(0);
    e.zeit = a.text(1);
    e.benutzer = a.text(2);
    e.stufe = static_cast<int>(a.ganzzahl(3));
    e.panel = a.text(4);
    e.maschine = a.text(5);
    e.art = a.text(6) == Aenderungslog::artText(Aenderungslog::Art::Grenzen)
                ? Aenderungslog::Art::Grenzen
                : Aenderungslog::Art::Schreiben;
    e.zeile = a.text(7);
    e.element = a.text(8);
    e.alt = a.text(9);
    e.neu = a.text(10);
    e.bestaetigt = a.text(11);
    e.grund = a.text(12);
    e.vorigerHash = a.text(13);
    e.hash = a.text(14);
    return e;
}

struct Kopf {
    int64_t anzahl = 0;
    std::string letzterHash;
    std::string hash;
};

std::optional<Kopf> kopfLesen(SqliteDatenbank& db) {
    SqliteAnweisung a(db, "SELECT Anzahl, LetzterHash, Hash FROM Kopf WHERE Id = 1");
    if (!a.schritt()) return std::nullopt;
    return Kopf{a.ganzzahl(0), a.text(1), a.text(2)};
}

// One field of the export, in quotes when it holds a separator, a quote or a line end.
std::string csvFeld(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string gequotet = "\"";
    for (char c : text) {
        if (c == '"') gequotet += '"';
        gequotet += c;
    }
    return gequotet + "\"";
}

}  // namespace

Aenderungslog::Aenderungslog(std::string pfad, const Schluessel& schluessel)
    : pfad_(std::move(pfad)), schluessel_(schluessel), bereit_(sodium_init() >= 0) {}

Aenderungslog::~Aenderungslog() {
    sodium_memzero(schluessel_.data(), schluessel_.size());
}

const char* Aenderungslog::artText(Art art) {
    return art == Art::Grenzen ? "limits" : "write";
}

std::string Aenderungslog::jetzt() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string Aenderungslog::hashVon(const Eintrag& e) const {
    Hasher h(schluessel_, EintragsZweck);
    for (const std::string& feld :
         {std::to_string(e.nr), e.zeit, e.benutzer, std::to_string(e.stufe), e.panel, e.maschine,
          std::string(artText(e.art)), e.zeile, e.element, e.alt, e.neu, e.bestaetigt, e.grund,
          e.vorigerHash})
        h.feld(feld);
    return h.hex();
}

std::string Aenderungslog::kopfHashVon(int64_t anzahl, const std::string& letzterHash) const {
    Hasher h(schluessel_, KopfZweck);
    h.feld(std::to_string(anzahl));
    h.feld(letzterHash);
    return h.hex();
}

Aenderungslog::Ergebnis Aenderungslog::anhaengen(std::vector<Eintrag> eintraege) {
    const auto nichtGemacht = [&](const std::string& grund) {
        return Ergebnis{false, "The change is not made: the change log '" + pfad_ +
                                   "' can not be written (" + grund + ")."};
    };
    if (!bereit_) return nichtGemacht("the hash library can not start");
    if (eintraege.empty()) return {true, {}};
    try {
        SqliteDatenbank db(pfad_, SqliteDatenbank::Modus::Anlegen, SqliteDatenbank::WarteMs);
        SqliteTransaktion transaktion(db);
        schemaAnlegen(db);
        // The head is checked against the last entry before anything is added: a log someone
        // cut or changed at its end is not continued as if it were whole.
        int64_t anzahl = 0;
        std::string letzter = Anfangshash;
        const std::optional<Kopf> kopf = kopfLesen(db);
        SqliteAnweisung ende(db, std::string("SELECT ") + Spalten +
                                     " FROM Eintraege ORDER BY Nr DESC LIMIT 1");
        const bool hatEintraege = ende.schritt();
        const Eintrag letzterEintrag = hatEintraege ? eintragAus(ende) : Eintrag{};
        if (kopf) {
            if (!gleich(kopf->hash, kopfHashVon(kopf->anzahl, kopf->letzterHash)) ||
                kopf->anzahl != letzterEintrag.nr ||
                (hatEintraege && (!gleich(kopf->letzterHash, letzterEintrag.hash) ||
                                  !gleich(letzterEintrag.hash, hashVon(letzterEintrag)))))
                return nichtGemacht("its last entries do not match its head; check it with verify");
            anzahl = kopf->anzahl;
            letzter = kopf->letzterHash;
        } else if (hatEintraege) {
            return nichtGemacht("its head is missing; check it with verify");
        }
        SqliteAnweisung einfuegen(db, std::string("INSERT INTO Eintraege (") + Spalten +
                                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const std::string zeit = jetzt();
        for (Eintrag& e : eintraege) {
            e.nr = ++anzahl;
            if (e.zeit.empty()) e.zeit = zeit;
            e.vorigerHash = letzter;
            e.hash = hashVon(e);
            letzter = e.hash;
            int stelle = 0;
            einfuegen.binde(++stelle, e.nr);
            for (const std::string* feld :
                 {&e.zeit, &e.benutzer}) einfuegen.binde(++stelle, *feld);
            einfuegen.binde(++stelle, static_cast<int64_t>(e.stufe));
            for (const std::string* feld : {&e.panel, &e.maschine})
                einfuegen.binde(++stelle, *feld);
            einfuegen.binde(++stelle, std::string(artText(e.art)));
            for (const std::string* feld : {&e.zeile, &e.element, &e.alt, &e.neu, &e.bestaetigt,
                                            &e.grund, &e.vorigerHash, &e.hash})
                einfuegen.binde(++stelle, *feld);
            einfuegen.schritt();
            einfuegen.zuruecksetzen();
        }
        SqliteAnweisung kopfSchreiben(
            db, "INSERT OR REPLACE INTO Kopf (Id, Anzahl, LetzterHash, Hash) VALUES (1, ?, ?, ?)");
        kopfSchreiben.binde(1, anzahl);
        kopfSchreiben.binde(2, letzter);
        kopfSchreiben.binde(3, kopfHashVon(anzahl, letzter));
        kopfSchreiben.schritt();
        transaktion.bestaetigen();
        return {true, {}};
    } catch (const LaufzeitFehler& f) {
        return nichtGemacht(f.beschreibung());
    }
}

std::optional<Aenderungslog::Bruch> Aenderungslog::pruefen() const {
    std::error_code fehlt;
    if (!std::filesystem::is_regular_file(pfad_, fehlt))
        return Bruch{0, "the change log '" + pfad_ + "' does not exist"};
    if (!bereit_) return Bruch{0, "the hash library can not start"};
    try {
        SqliteDatenbank db(pfad_, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
        if (!db.hatTabelle("Eintraege") || !db.hatTabelle("Kopf"))
            return Bruch{0, "'" + pfad_ + "' is no change log (its tables are missing)"};
        const std::string n = "entry ";
        int64_t erwartet = 1;
        std::string vorig = Anfangshash;
        SqliteAnweisung a(db, std::string("SELECT ") + Spalten + " FROM Eintraege ORDER BY Nr");
        while (a.schritt()) {
            const Eintrag e = eintragAus(a);
            if (e.nr != erwartet)
                return Bruch{erwartet, n + std::to_string(erwartet) + " is missing (removed)"};
            if (!gleich(e.vorigerHash, vorig))
                return Bruch{e.nr, n + std::to_string(e.nr) + " does not follow entry " +
                                       std::to_string(e.nr - 1) +
                                       " (an entry removed, put in or moved)"};
            if (!gleich(e.hash, hashVon(e)))
                return Bruch{e.nr, n + std::to_string(e.nr) +
                                       " does not match its keyed hash (changed or put in)"};
            vorig = e.hash;
            ++erwartet;
        }
        const int64_t anzahl = erwartet - 1;
        const std::optional<Kopf> kopf = kopfLesen(db);
        if (!kopf) return Bruch{0, "the head of the chain is missing"};
        if (!gleich(kopf->hash, kopfHashVon(kopf->anzahl, kopf->letzterHash)))
            return Bruch{0, "the head of the chain does not match its keyed hash (changed)"};
        if (kopf->anzahl > anzahl)
            return Bruch{anzahl + 1, n + std::to_string(anzahl + 1) + " is missing: the log held " +
                                         std::to_string(kopf->anzahl) + " entries (removed)"};
        if (kopf->anzahl < anzahl || !gleich(kopf->letzterHash, vorig))
            return Bruch{kopf->anzahl + 1, n + std::to_string(kopf->anzahl + 1) +
                                               " is not the one the head of the chain names "
                                               "(an older head put back)"};
        return std::nullopt;
    } catch (const LaufzeitFehler& f) {
        return Bruch{0, f.beschreibung()};
    }
}

std::vector<Aenderungslog::Eintrag> Aenderungslog::eintraege() const {
    SqliteDatenbank db(pfad_, SqliteDatenbank::Modus::Lesen, SqliteDatenbank::WarteMs);
    std::vector<Eintrag> alle;
    if (!db.hatTabelle("Eintraege")) return alle;
    SqliteAnweisung a(db, std::string("SELECT ") + Spalten + " FROM Eintraege ORDER BY Nr");
    while (a.schritt()) alle.push_back(eintragAus(a));
    return alle;
}

Aenderungslog::Ergebnis Aenderungslog::exportieren(std::ostream& ausgabe, const std::string& von,
                                                   const std::string& bis) const {
    std::vector<Eintrag> alle;
    try {
        alle = eintraege();
    } catch (const LaufzeitFehler& f) {
        return {false, "The change log can not be read: " + f.beschreibung()};
    }
    ausgabe << "Nr,Time (UTC),User,Level,Panel,Machine,Kind,Row,Element,Old,New,Confirmed,"
               "Refused,Previous hash,Hash\n";
    for (const Eintrag& e : alle) {
        // The times are all of one form, so their text orders as the moments do.
        if ((!von.empty() && e.zeit < von) || (!bis.empty() && e.zeit > bis)) continue;
        bool erstes = true;
        for (const std::string& feld :
             {std::to_string(e.nr), e.zeit, e.benutzer, std::to_string(e.stufe), e.panel,
              e.maschine, std::string(artText(e.art)), e.zeile, e.element, e.alt, e.neu,
              e.bestaetigt, e.grund, e.vorigerHash, e.hash}) {
            if (!erstes) ausgabe << ',';
            ausgabe << csvFeld(feld);
            erstes = false;
        }
        ausgabe << '\n';
    }
    ausgabe.flush();
    if (!ausgabe) return {false, "The export can not be written."};
    return {true, {}};
}

}  // namespace zyklora::plattform
