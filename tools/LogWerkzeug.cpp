/*
 * Runs one command line against the change log in a panel folder and answers with an exit code.
 * `ausfuehren` first reads all arguments, turning times into UTC text through `zeitLesen`, then
 * checks the folder, the key (for verify alone) and the log's files, and only then exports or
 * walks the chain. Each failed check returns at once with 2 and a message on `fehler`, so
 * `ausgabe` holds nothing but help, CSV or the verdict on the chain. The helpers keep no state;
 * `wert` moves the caller's argument index.
 */
#include "tools/LogWerkzeug.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/services/Aenderungsdienst.h"
#include "platform/services/Aenderungslog.h"
#include "platform/services/Schluesseldatei.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::werkzeug {

namespace {

namespace fs = std::filesystem;
using plattform::Aenderungsdienst;
using plattform::Aenderungslog;

const char* const Hilfe =
    "usage: zyklora-log [--panel DIR] verify\n"
    "       zyklora-log [--panel DIR] export [--from TIME] [--to TIME]\n"
    "  verify   walk the chain of the change log's files: 'whole: N entries' when no entry\n"
    "           was changed, removed, put in or moved; else the first broken entry and why\n"
    "  export   every entry (with --from/--to: from TIME to TIME, both included) as CSV with\n"
    "           a header line to standard output, oldest first\n"
    "  --panel DIR   the panel folder (default: ZYKLORA_PANEL, else ~/.local/share/zyklora)\n"
    "TIME: 2026-12-24, 2026-12-24T09:30 or 2026-12-24T09:30:00 in local time, with a final Z\n"
    "  in UTC; --to with a date alone means the end of that day.\n"
    "Exit codes: 0 done (the chain whole), 1 the chain broken, 2 a bad command line, or a key\n"
    "  or log that can not be read.\n";

// Returns the exit code so that a caller can report and leave in one statement.
int falscherAufruf(std::ostream& fehler, const std::string& grund) {
    fehler << "zyklora-log: " << grund << "\n" << Hilfe;
    return 2;
}

// Reads exactly `anzahl` digits from `von` on; signs and blanks are refused, and so is a text that
// ends too early. After false, `wert` may hold the digits read so far, so callers must not use it.
bool ziffern(const std::string& t, std::size_t von, std::size_t anzahl, int& wert) {
    wert = 0;
    for (std::size_t i = von; i < von + anzahl; ++i) {
        if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
        wert = wert * 10 + (t[i] - '0');
    }
    return true;
}

// "--name VALUE" and "--name=VALUE" alike.
bool wert(const std::vector<std::string>& a, std::size_t& i, const std::string& name,
          std::string& ziel) {
    if (a[i] == name) {
        if (i + 1 >= a.size()) return false;
        // Moves the caller's index onto the value, so its loop goes on behind it. The next
        // argument is taken whatever it looks like, even with a leading '-'.
        ziel = a[++i];
        return true;
    }
    if (a[i].starts_with(name + "=")) {
        ziel = a[i].substr(name.size() + 1);
        return true;
    }
    // False covers both a missing value and a longer name such as "--panelx", which the caller's
    // prefix test lets through; both end in the same message.
    return false;
}

}  // namespace

std::string LogWerkzeug::vorgabeOrdner() {
    // A variable set to an empty text counts as not set.
    if (const char* panel = std::getenv("ZYKLORA_PANEL"); panel != nullptr && *panel != '\0')
        return panel;
    // Only an absolute path is taken; a relative one would depend on the folder the tool is
    // started in.
    if (const char* daten = std::getenv("XDG_DATA_HOME"); daten != nullptr && *daten == '/')
        return std::string(daten) + "/zyklora";
    const char* heim = std::getenv("HOME");
    return std::string(heim != nullptr ? heim : "") + "/.local/share/zyklora";
}

std::optional<std::string> LogWerkzeug::zeitLesen(const std::string& text, bool tagesende,
                                                  std::string& fehler) {
    const bool utc = !text.empty() && text.back() == 'Z';
    // Without the 'Z', both kinds of time have the same lengths: 10 for a date, 16 with minutes,
    // 19 with seconds.
    const std::string t = utc ? text.substr(0, text.size() - 1) : text;
    std::tm zeit{};
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0, sekunde = 0;
    // The length test must stand before `t[4]` and `t[7]`, which are read without a check of their
    // own.
    const bool datum = ziffern(t, 0, 4, jahr) && t.size() >= 10 && t[4] == '-' &&
                       ziffern(t, 5, 2, monat) && t[7] == '-' && ziffern(t, 8, 2, tag);
    bool gut = datum && (t.size() == 10 || t.size() == 16 || t.size() == 19);
    if (gut && t.size() >= 16)
        gut =
            t[10] == 'T' && ziffern(t, 11, 2, stunde) && t[13] == ':' && ziffern(t, 14, 2, minute);
    if (gut && t.size() == 19) gut = t[16] == ':' && ziffern(t, 17, 2, sekunde);
    if (!gut) {
        fehler = "'" + text +
                 "' is no time: write 2026-12-24, 2026-12-24T09:30 or "
                 "2026-12-24T09:30:00 (local time), each with a final Z for UTC";
        return std::nullopt;
    }
    // Only a date alone is stretched to the day's end: "2026-12-24T09:30" stays 09:30:00 with
    // `tagesende` too.
    if (t.size() == 10 && tagesende) {
        stunde = 23;
        minute = 59;
        sekunde = 59;
    }
    // `std::tm` counts years from 1900 and months from 0: December 2026 is 126 and 11.
    zeit.tm_year = jahr - 1900;
    zeit.tm_mon = monat - 1;
    zeit.tm_mday = tag;
    zeit.tm_hour = stunde;
    zeit.tm_min = minute;
    zeit.tm_sec = sekunde;
    // Leaves it to `mktime` to find out whether daylight saving time holds at that moment.
    zeit.tm_isdst = -1;
    // `timegm` and `mktime` normalise their argument in place; `zeit` must stay as typed for the
    // comparison below.
    std::tm pruef = zeit;
    const std::time_t moment = utc ? timegm(&pruef) : std::mktime(&pruef);
    // Normalised back, a day or time that does not exist (February 30th, 25:00, the hour a
    // clock change leaves out) comes out as another one.
    std::tm zurueck{};
    if (utc)
        gmtime_r(&moment, &zurueck);
    else
        localtime_r(&moment, &zurueck);
    // February 30th 2026 comes back as March 2nd, so the month differs and the text is refused. -1
    // is also the error value of both conversions, so the one real second it stands for,
    // 1969-12-31T23:59:59Z, is refused as well.
    if (moment == static_cast<std::time_t>(-1) || zurueck.tm_year != zeit.tm_year ||
        zurueck.tm_mon != zeit.tm_mon || zurueck.tm_mday != zeit.tm_mday ||
        zurueck.tm_hour != zeit.tm_hour || zurueck.tm_min != zeit.tm_min ||
        zurueck.tm_sec != zeit.tm_sec) {
        fehler = "'" + text + "' is no day or time that exists" + (utc ? "" : " in local time");
        return std::nullopt;
    }
    std::tm inUtc{};
    gmtime_r(&moment, &inUtc);
    char aus[32];
    std::strftime(aus, sizeof aus, "%Y-%m-%dT%H:%M:%SZ", &inUtc);
    return std::string(aus);
}

int LogWerkzeug::ausfuehren(const std::vector<std::string>& a, std::ostream& ausgabe,
                            std::ostream& fehler, const std::string& vorgabeOrdner) {
    // `von` and `bis` stay empty when their option is not given.
    std::string ordner = vorgabeOrdner, befehl, von, bis;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::string w;
        // Arguments are handled from left to right: help wins over whatever follows it, but a
        // mistake before it is reported first.
        if (a[i] == "--help" || a[i] == "-h") {
            ausgabe << Hilfe;
            return 0;
        }
        if (a[i].starts_with("--panel")) {
            if (!wert(a, i, "--panel", w) || w.empty())
                return falscherAufruf(fehler, "--panel needs a folder");
            // When --panel is given more than once, the last one holds.
            ordner = w;
        } else if (a[i].starts_with("--from") || a[i].starts_with("--to")) {
            const bool ab = a[i].starts_with("--from");
            const std::string name = ab ? "--from" : "--to";
            // The command has to come before its times: "--from 2026-12-24 export" is refused, as
            // `befehl` is still empty here.
            if (befehl != "export") return falscherAufruf(fehler, name + " belongs to export");
            if (!wert(a, i, name, w)) return falscherAufruf(fehler, name + " needs a time");
            std::string grund;
            // `!ab` asks for the end of the day for --to, so that "--to 2026-12-24" includes that
            // whole day.
            const std::optional<std::string> zeit = zeitLesen(w, !ab, grund);
            if (!zeit) return falscherAufruf(fehler, name + ": " + grund);
            (ab ? von : bis) = *zeit;
        } else if (a[i].starts_with("-")) {
            return falscherAufruf(fehler, "unknown option " + a[i]);
        } else if (befehl.empty() && (a[i] == "verify" || a[i] == "export")) {
            // A second command falls through to the last branch: "verify export" ends with
            // "'export' is not understood".
            befehl = a[i];
        } else {
            return falscherAufruf(fehler, befehl.empty() ? "unknown command '" + a[i] + "'"
                                                         : "'" + a[i] + "' is not understood");
        }
    }
    if (befehl.empty()) return falscherAufruf(fehler, "verify or export?");
    // Both texts are in UTC with the largest unit first, so from the year 1000 on comparing them
    // as strings compares the moments. Equal times pass and ask for a single second.
    if (!von.empty() && !bis.empty() && von > bis)
        return falscherAufruf(fehler, "--from is after --to");

    const std::string logPfad =
        plattform::UmgebungsDienst::aufloesen(ordner, Aenderungsdienst::LogDatei);
    const std::string schluesselPfad =
        plattform::UmgebungsDienst::aufloesen(ordner, Aenderungsdienst::SchluesselDatei);
    // With an error code the file system calls return false instead of throwing; a folder that can
    // not be looked at is then reported like a missing one.
    std::error_code egal;
    if (logPfad.empty() || !fs::is_directory(ordner, egal)) {
        fehler << "zyklora-log: the panel folder '" << ordner << "' does not exist\n";
        return 2;
    }
    // The export needs no key: it shows what the files hold, checked or not.
    Aenderungslog::Schluessel schluessel{};
    if (befehl == "verify") {
        // Never made here: a key the tool made would verify nothing.
        if (!fs::exists(schluesselPfad, egal)) {
            fehler << "zyklora-log: the change log's key file '" << schluesselPfad
                   << "' does not exist\n";
            return 2;
        }
        std::string grund;
        const std::optional<Aenderungslog::Schluessel> k =
            plattform::Schluesseldatei::laden(schluesselPfad, grund);
        if (!k) {
            fehler << "zyklora-log: " << grund << "\n";
            return 2;
        }
        schluessel = *k;
    }
    const Aenderungslog log(logPfad, schluessel);
    std::vector<std::string> dateien;
    // A failure to list the files arrives as an exception; here it becomes a message and exit code
    // 2.
    try {
        dateien = log.dateien();
    } catch (const std::exception& f) {
        fehler << "zyklora-log: " << f.what() << "\n";
        return 2;
    }
    // Without this, a missing log could pass for a whole one with 0 entries.
    if (dateien.empty()) {
        fehler << "zyklora-log: there is no change log '" << logPfad << "'\n";
        return 2;
    }
    // Done for all files before the first is read for a result, so missing read permission ends
    // with 2 and no half-written CSV.
    for (const std::string& datei : dateien)
        if (::access(datei.c_str(), R_OK) != 0) {
            fehler << "zyklora-log: the change log's file '" << datei << "' can not be read\n";
            return 2;
        }
    if (befehl == "export") {
        const Aenderungslog::Ergebnis e = log.exportieren(ausgabe, von, bis);
        if (!e.ok) {
            fehler << "zyklora-log: " << e.meldung << "\n";
            return 2;
        }
        return 0;
    }
    const std::optional<Aenderungslog::Bruch> bruch = log.pruefen();
    // A broken chain is a result of the check, not a failure of the tool: it goes to `ausgabe`,
    // and code 1 stands for it alone.
    if (bruch) {
        ausgabe << "broken at entry " << bruch->nr << ": " << bruch->grund << "\n";
        return 1;
    }
    ausgabe << "whole: " << log.eintraege().size() << " entries in " << dateien.size()
            << (dateien.size() == 1 ? " file" : " files") << "\n";
    return 0;
}

}  // namespace zyklora::werkzeug
