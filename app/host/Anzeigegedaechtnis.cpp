/*
 * Remembers the last shown machine and language as a few Key=value lines, one text file per panel
 * folder. The constructor settles the folder's name and derives the file's path from it; reading
 * and writing both rely on these two. The Folder= line that schreiben() puts in is what lesen()
 * compares with its own folder before it trusts the rest. A state is taken whole or not at all.
 */
#include "app/host/Anzeigegedaechtnis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <sstream>

#include "app/host/Geheimdatei.h"

namespace zyklora::host {

namespace {

// One folder by one name however it was given: links resolved, the path made absolute.
QString ordnerName(const QString& panelOrdner) {
    const QFileInfo info(panelOrdner);
    // The canonical path is empty for a folder that does not exist; the cleaned absolute path then
    // stands in, with links left unresolved.
    const QString kanonisch = info.canonicalFilePath();
    return kanonisch.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : kanonisch;
}

}  // namespace

Anzeigegedaechtnis::Anzeigegedaechtnis(const QString& zustandsOrdner, const QString& panelOrdner)
    : ordner_(ordnerName(panelOrdner)) {
    const QByteArray summe =
        QCryptographicHash::hash(ordner_.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    datei_ = QDir(zustandsOrdner).filePath("shown/" + QString::fromLatin1(summe) + ".ini");
}

std::optional<Anzeigegedaechtnis::Stand> Anzeigegedaechtnis::lesen(std::string& hinweis) const {
    hinweis.clear();
    QFile f(datei_);
    if (!f.exists()) return std::nullopt;
    const std::string name = "'" + datei_.toStdString() + "'";
    // The size limit keeps readAll() from loading a huge file into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096) {
        hinweis = "the state " + name + " can not be read; the settings of Panel.ini are used";
        return std::nullopt;
    }
    std::istringstream zeilen(f.readAll().toStdString());
    std::string zeile, ordner, maschine, sprache;
    while (std::getline(zeilen, zeile)) {
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        // Only the first '=' splits the line, so a folder path containing '=' stays whole. Of a
        // repeated key the last line counts.
        const std::size_t gleich = zeile.find('=');
        if (zeile.empty() || zeile[0] == ';' || gleich == std::string::npos) continue;
        const std::string schluessel = zeile.substr(0, gleich), wert = zeile.substr(gleich + 1);
        if (schluessel == "Folder") ordner = wert;
        if (schluessel == "Machine") maschine = wert;
        if (schluessel == "Language") sprache = wert;
    }
    Stand stand;
    stand.sprache = sprache;
    // The number must fill the whole value: "2x" stops at 'x' and is refused, as are an empty
    // value and one too large for int.
    auto [ende, fehler] =
        std::from_chars(maschine.data(), maschine.data() + maschine.size(), stand.maschine);
    // A file of another folder (the names of two folders met) is not this folder's state.
    if (ordner != ordner_.toStdString() || fehler != std::errc() ||
        ende != maschine.data() + maschine.size() || sprache.empty()) {
        hinweis = "the state " + name + " is not one of the folder '" + ordner_.toStdString() +
                  "' with Machine= and Language=; the settings of Panel.ini are used";
        return std::nullopt;
    }
    return stand;
}

bool Anzeigegedaechtnis::schreiben(const Stand& stand, std::string& fehler) const {
    const std::string pfad = datei_.toStdString();
    const std::string text =
        "; What the panel showed last on this panel folder; the panel "
        "writes it at each change.\nFolder=" +
        ordner_.toStdString() + "\nMachine=" + std::to_string(stand.maschine) +
        "\nLanguage=" + stand.sprache + "\n";
    // The folder comes first; if it fails, nothing is written.
    return Geheimdatei::ordnerAnlegen(pfad, fehler) &&
           Geheimdatei::schreiben(pfad, text, 0600, true, fehler);
}

}  // namespace zyklora::host
