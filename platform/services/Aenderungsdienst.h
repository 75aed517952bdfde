#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Aenderungen.h"
#include "platform/services/Aenderungslog.h"

namespace zyklora::plattform {

/// The panel's change log as the page and the host use it: the log `Zyklora/Changes.db` of the
/// panel folder, keyed with `Zyklora/Changes.key`, each entry stamped with the user and level
/// logged in, the panel's name and the time. What it tells the operator is a language text; why
/// the log failed (its file, SQLite's or the system's reason) goes to the panel's log instead.
class Aenderungsdienst : public Aenderungen {
  public:
    /// Where the technical reasons of a refusal go (the panel's log).
    using Hinweis = std::function<void(const std::string& text)>;

    /// The log of the panel folder `panelOrdner`, its key made (owner-only) when missing, and
    /// the file moved aside at `hoechstBytes` (0: never). Never null: when the key can not be
    /// had, or the log not made, every `beginnen` refuses with the reason.
    static std::shared_ptr<Aenderungsdienst> oeffnen(const std::string& panelOrdner,
                                                     std::string panelName,
                                                     std::uintmax_t hoechstBytes);

    std::unique_ptr<Vorgang> beginnen(const std::vector<Aenderung>& aenderungen,
                                      std::string& meldung) override;
    std::vector<Aenderung> eintraege(const std::string& maschine, std::size_t hoechstens,
                                     std::string& fehler) const override;
    std::vector<Aenderung> letzterSchreibvorgang(const std::string& maschine) const override;
    void setzeBenutzer(const std::string& name, int stufe) override;
    /// Sends each technical reason of a refusal to `hinweis` from now on.
    void beiHinweis(Hinweis hinweis);

    /// Why no change can be made (the key or the log can not be had), in English for the
    /// panel's log; empty when they can.
    const std::string& unbrauchbar() const { return unbrauchbar_; }
    /// The log's file in the panel folder.
    static constexpr const char* LogDatei = "Zyklora/Changes.db";
    /// The key's file in the panel folder.
    static constexpr const char* SchluesselDatei = "Zyklora/Changes.key";

  private:
    Aenderungsdienst(std::unique_ptr<Aenderungslog> log, std::string panelName,
                     std::string unbrauchbar);

    std::unique_ptr<Aenderungslog> log_;
    std::string panel_;
    std::string unbrauchbar_;
    mutable std::mutex sperre_;
    std::string benutzer_;
    int stufe_ = 0;
    Hinweis hinweis_;
};

}  // namespace zyklora::plattform
