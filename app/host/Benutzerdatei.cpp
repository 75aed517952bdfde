#include "app/host/Benutzerdatei.h"

#include <sodium.h>

#include <QSaveFile>
#include <algorithm>
#include <fstream>

namespace zyklora::host {

namespace {

bool gueltigerName(const std::string& n) {
    if (n.empty() || n.size() > 32) return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

Benutzerdatei::Benutzerdatei(std::string datei) : datei_(std::move(datei)) {
    if (sodium_init() < 0) return;
    laden();
}

void Benutzerdatei::laden() {
    std::ifstream ein(datei_);
    std::string zeile;
    while (std::getline(ein, zeile)) {
        if (zeile.empty() || zeile[0] == '#') continue;
        const std::size_t gleich = zeile.find('='), doppel = zeile.find(':', gleich);
        if (gleich == std::string::npos || doppel == std::string::npos) continue;
        const std::string name = zeile.substr(0, gleich);
        const std::string stufe = zeile.substr(gleich + 1, doppel - gleich - 1);
        if (!gueltigerName(name) || stufe.size() != 1 || stufe[0] < '0' || stufe[0] > '5') continue;
        benutzer_[name] = {stufe[0] - '0', zeile.substr(doppel + 1)};
    }
}

bool Benutzerdatei::speichern(std::string& fehler) const {
    QSaveFile f(QString::fromStdString(datei_));
    if (!f.open(QIODevice::WriteOnly)) {
        fehler = "'" + datei_ + "' can not be written";
        return false;
    }
    std::string text =
        "# Users of the panel: name=level:Argon2id hash. Set with zyklora-panel --set-password.\n";
    for (const auto& [name, e] : benutzer_)
        text += name + "=" + std::to_string(e.stufe) + ":" + e.hash + "\n";
    f.write(text.data(), static_cast<qint64>(text.size()));
    if (!f.commit()) {
        fehler = "'" + datei_ + "' can not be written";
        return false;
    }
    return true;
}

bool Benutzerdatei::setzen(const std::string& name, const std::string& passwort, int stufe,
                           std::string& fehler) {
    if (!gueltigerName(name)) {
        fehler = "a user name has 1 to 32 letters, digits, '_', '-' or '.'";
        return false;
    }
    if (stufe < 0 || stufe > 5) {
        fehler = "the password level must be 0 to 5";
        return false;
    }
    if (passwort.size() < 4) {
        fehler = "a password has at least 4 characters";
        return false;
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, passwort.c_str(), passwort.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        fehler = "the password can not be hashed (out of memory)";
        return false;
    }
    benutzer_[name] = {stufe, hash};
    return speichern(fehler);
}

int Benutzerdatei::wartezeit() const {
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= gesperrtBis_) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(gesperrtBis_ - jetzt).count());
}

Benutzerdatei::Anmeldung Benutzerdatei::anmelden(const std::string& name,
                                                 const std::string& passwort) {
    Anmeldung a;
    if (int w = wartezeit(); w > 0) {
        a.meldung = "Please wait " + std::to_string(w) + " s before the next attempt.";
        return a;
    }
    auto it = benutzer_.find(name);
    // Unknown users cost as much as known ones: nothing tells which names exist.
    if (it == benutzer_.end() && attrappe_.empty()) {
        char hash[crypto_pwhash_STRBYTES];
        const std::string zufall = "zyklora-" + std::to_string(randombytes_random());
        if (crypto_pwhash_str(hash, zufall.c_str(), zufall.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
            attrappe_ = hash;
    }
    const std::string& hash = it != benutzer_.end() ? it->second.hash : attrappe_;
    const bool passt =
        crypto_pwhash_str_verify(hash.c_str(), passwort.c_str(), passwort.size()) == 0 &&
        it != benutzer_.end();
    if (!passt) {
        ++fehlversuche_;
        const int sekunden = std::min(60, 1 << std::min(fehlversuche_ - 1, 6));
        gesperrtBis_ = std::chrono::steady_clock::now() + std::chrono::seconds(sekunden);
        a.meldung = "User name or password is wrong.";
        return a;
    }
    fehlversuche_ = 0;
    a.ok = true;
    a.stufe = it->second.stufe;
    return a;
}

}  // namespace zyklora::host
