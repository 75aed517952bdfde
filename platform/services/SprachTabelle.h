#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/Sprachtexte.h"

namespace zyklora::plattform {

/// The language texts of one language: a UTF-8 table "Texte\<code>.txt" in the panel folder,
/// one "key=text" a line, "#" starting a comment line. Keys match without regard to case. A key
/// the table lacks is looked up in its fallback table (the English one), so a table written
/// before a key was added shows English for it rather than nothing.
class SprachTabelle : public Sprachtexte {
  public:
    SprachTabelle(std::string sprache, bool rechtsNachLinks);
    /// Reads the table of `sprache` from `eingabe`.
    SprachTabelle(std::string sprache, bool rechtsNachLinks, std::istream& eingabe);
    /// Reads the table of `sprache` from the panel folder, with the folder's English table as
    /// its fallback (none for English itself); a missing table holds no texts.
    static SprachTabelle ausOrdner(const std::string& panelOrdner, const std::string& sprache,
                                   bool rechtsNachLinks);
    /// The language whose table answers for keys the others lack.
    static constexpr const char* ErsatzSprache = "en";

    /// Makes `ersatz` answer for the keys this table lacks.
    void setzeErsatz(std::shared_ptr<const SprachTabelle> ersatz) { ersatz_ = std::move(ersatz); }

    std::optional<std::string> text(const std::string& schluessel) const override;
    std::string sprache() const override { return sprache_; }
    bool rechtsNachLinks() const override { return rechtsNachLinks_; }

    std::size_t anzahl() const { return texte_.size(); }
    /// Called once for each key that was asked for and that this table lacks, also when the
    /// fallback table has it ("-" excepted: it stands for "no caption" on purpose).
    void beiFehlendemText(std::function<void(const std::string& schluessel)> melden) {
        fehlend_ = std::move(melden);
    }
    /// Whether the table came from a file that could be read.
    bool gelesen() const { return gelesen_; }

  private:
    void lesen(std::istream& eingabe);

    std::string sprache_;
    bool rechtsNachLinks_;
    bool gelesen_ = false;
    std::unordered_map<std::string, std::string> texte_;
    std::function<void(const std::string&)> fehlend_;
    std::shared_ptr<const SprachTabelle> ersatz_;
    mutable std::unordered_set<std::string> gemeldet_;
};

}  // namespace zyklora::plattform
