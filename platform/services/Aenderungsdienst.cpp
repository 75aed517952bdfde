#include "platform/services/Aenderungsdienst.h"

#include <filesystem>

#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"
#include "platform/services/Schluesseldatei.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::plattform {

namespace {

// Why a change could not be logged, for the operator: his language's sentence `satz`, and that
// the panel's log names the reason, which it gets in full (`technisch`). A file's path and
// SQLite's reason are no text of his language, and at the panel nobody can act on them but
// whoever reads the log. Without a log to send it to, the reason stands in the message itself.
std::string melden(const Aenderungsdienst::Hinweis& hinweis, const std::string& technisch,
                   const std::string& satz) {
    const std::string davor = satz.empty() ? std::string() : satz + (hinweis ? " " : "\n");
    if (!hinweis) return davor + technisch;
    hinweis(technisch);
    return davor + sprachtext("Panel.ReasonInLog", "The panel's log names the reason.");
}

std::string nichtAufgenommen(const Aenderungsdienst::Hinweis& hinweis,
                             const std::string& technisch) {
    return melden(hinweis, technisch,
                  sprachtext("Panel.ChangeLogRefused",
                             "The change log can not take the change, so it is not made."));
}

// A change begun on the log: its entries wait, uncommitted, for their outcome.
class OffenerVorgang : public Aenderungen::Vorgang {
  public:
    OffenerVorgang(std::unique_ptr<Aenderungslog::Offen> offen, Aenderungsdienst::Hinweis hinweis)
        : offen_(std::move(offen)), hinweis_(std::move(hinweis)) {}

    bool abschliessen(const std::vector<Aenderung>& mitErgebnis, std::string& meldung) override {
        const Aenderungslog::Ergebnis e = offen_->abschliessen(mitErgebnis);
        if (!e.ok)
            meldung = melden(hinweis_, e.meldung, {});
        return e.ok;
    }

  private:
    std::unique_ptr<Aenderungslog::Offen> offen_;
    Aenderungsdienst::Hinweis hinweis_;
};

}  // namespace

std::shared_ptr<Aenderungsdienst> Aenderungsdienst::oeffnen(const std::string& panelOrdner,
                                                            std::string panelName,
                                                            std::uintmax_t hoechstBytes) {
    const std::string logPfad = UmgebungsDienst::aufloesen(panelOrdner, LogDatei);
    const std::string schluesselPfad = UmgebungsDienst::aufloesen(panelOrdner, SchluesselDatei);
    std::string fehler;
    std::optional<Aenderungslog::Schluessel> schluessel;
    if (logPfad.empty() || schluesselPfad.empty()) {
        fehler = "The panel folder '" + panelOrdner + "' has no place for the change log";
    } else {
        std::error_code egal;
        std::filesystem::create_directories(std::filesystem::path(logPfad).parent_path(), egal);
        schluessel = Schluesseldatei::laden(schluesselPfad, fehler);
    }
    if (!schluessel)
        return std::shared_ptr<Aenderungsdienst>(new Aenderungsdienst(
            nullptr, std::move(panelName),
            "The change is not made: no change can be logged. " + fehler + "."));
    auto log = std::make_unique<Aenderungslog>(logPfad, *schluessel, hoechstBytes);
    // Made now, with the key: a log that holds no entry yet is whole, not missing. A log that
    // can not be made here refuses each change when it comes, with the reason of then.
    log->anlegen();
    return std::shared_ptr<Aenderungsdienst>(
        new Aenderungsdienst(std::move(log), std::move(panelName), {}));
}

Aenderungsdienst::Aenderungsdienst(std::unique_ptr<Aenderungslog> log, std::string panelName,
                                   std::string unbrauchbar)
    : log_(std::move(log)), panel_(std::move(panelName)), unbrauchbar_(std::move(unbrauchbar)) {}

std::unique_ptr<Aenderungen::Vorgang> Aenderungsdienst::beginnen(
    const std::vector<Aenderung>& aenderungen, std::string& meldung) {
    if (!log_) {
        meldung = nichtAufgenommen(hinweis_, unbrauchbar_);
        return nullptr;
    }
    std::vector<Aenderung> gestempelt = aenderungen;
    {
        std::lock_guard<std::mutex> l(sperre_);
        for (Aenderung& a : gestempelt) {
            a.benutzer = benutzer_;
            a.stufe = stufe_;
            a.panel = panel_;
            a.zeit.clear();  // the log's clock, not the caller's
        }
    }
    std::string technisch;
    std::unique_ptr<Aenderungslog::Offen> offen = log_->beginnen(std::move(gestempelt), technisch);
    if (!offen) {
        meldung = nichtAufgenommen(hinweis_, technisch);
        return nullptr;
    }
    return std::make_unique<OffenerVorgang>(std::move(offen), hinweis_);
}

std::vector<Aenderung> Aenderungsdienst::eintraege(const std::string& maschine,
                                                   std::size_t hoechstens,
                                                   std::string& fehler) const {
    if (!log_) {
        fehler = melden(hinweis_, unbrauchbar_, {});
        return {};
    }
    try {
        return log_->neueste(maschine, hoechstens);
    } catch (const LaufzeitFehler& f) {
        fehler = melden(hinweis_, "The change log can not be read: " + f.beschreibung(), {});
        return {};
    }
}

std::vector<Aenderung> Aenderungsdienst::letzterSchreibvorgang(const std::string& maschine) const {
    // A log that can not tell is no log without a write: the operator hears that it can not.
    const auto unlesbar = [&](const std::string& technisch) {
        return LaufzeitFehler(fehler::ZugriffVerweigert, melden(hinweis_, technisch, {}),
                              "Aenderungsdienst");
    };
    if (!log_) throw unlesbar(unbrauchbar_);
    std::optional<Aenderungslog::Bruch> bruch;
    std::vector<Aenderung> eintraege;
    try {
        // Undo writes what these entries say: only from a chain that is whole, so that nobody
        // without the key can choose what an undo puts on the machine.
        bruch = log_->pruefen();
        if (!bruch) eintraege = log_->letzterSchreibvorgang(maschine);
    } catch (const LaufzeitFehler& f) {
        throw unlesbar("The change log can not be read: " + f.beschreibung());
    }
    if (bruch)
        throw unlesbar("The change log's chain is broken at entry " + std::to_string(bruch->nr) +
                       ": " + bruch->grund);
    return eintraege;
}

void Aenderungsdienst::beiHinweis(Hinweis hinweis) {
    hinweis_ = std::move(hinweis);
}

void Aenderungsdienst::setzeBenutzer(const std::string& name, int stufe) {
    std::lock_guard<std::mutex> l(sperre_);
    benutzer_ = name;
    stufe_ = stufe;
}

}  // namespace zyklora::plattform
