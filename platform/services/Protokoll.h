#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// The panel's log: error reports, operator messages and notes, kept for the run and appended
/// to a log file in the panel folder. Without an operator each entry also goes to stderr.
class Protokoll {
  public:
    struct Fehlerbericht {
        std::string zeit;
        double nummer;
        std::string beschreibung;
        std::string quelle;
        std::string prozedur;
        bool ersteMeldung;
    };

    /// A log appending to `datei` (no file when empty); `aufStderr` copies entries to stderr.
    Protokoll(std::string datei, bool aufStderr);

    void fehler(const Fehlerbericht& bericht);
    void meldung(const std::string& text);
    void hinweis(const std::string& text);

    std::vector<Fehlerbericht> fehlerberichte() const;
    std::vector<std::string> meldungen() const;
    /// The notes of the run, the first `HoechstensHinweise` of them; the file holds every one.
    std::vector<std::string> hinweise() const;
    static constexpr std::size_t HoechstensHinweise = 1000;

    /// Local time as "YYYY-MM-DD hh:mm:ss".
    static std::string jetzt();

  private:
    void schreiben(const std::string& zeile);

    std::string datei_;
    bool aufStderr_;
    mutable std::mutex mutex_;
    std::atomic<bool> linkGemeldet_{false};  // a link in the log's place was told once
    std::vector<Fehlerbericht> fehler_;
    std::vector<std::string> meldungen_;
    std::vector<std::string> hinweise_;
};

}  // namespace zyklora::plattform
