/*
 * Turns the state of a running page into one JSON object and writes such an object to disk.
 * erstellen() gathers the page's values through alsJson(), takes the children as the container
 * reports them and adds the lists of the log. schreiben() takes a finished object, so the caller
 * joins the two steps.
 */
#include "app/host/ZustandsBericht.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "platform/Seite.h"
#include "platform/qt/QtSeitenContainer.h"
#include "platform/services/Protokoll.h"

namespace zyklora::host {

namespace {

// Calls itself for the elements of an array, so nested arrays stay nested.
QJsonValue alsJson(const plattform::Wert& w) {
    using plattform::WertTyp;
    switch (w.typ()) {
        case WertTyp::Empty:
        case WertTyp::Null:
            // A default QJsonValue is null, not undefined, so the name stays in the report with
            // the value null.
            return QJsonValue();
        case WertTyp::Boolean:
            return w.alsBoolean();
        case WertTyp::Integer:
        case WertTyp::Long:
            return static_cast<qint64>(w.alsLong());
        case WertTyp::Single:
        case WertTyp::Double:
            return w.alsDouble();
        case WertTyp::String:
            return QString::fromStdString(w.alsString());
        case WertTyp::Feld: {
            QJsonArray a;
            for (std::size_t i = 0; i < w.anzahl(); ++i) a.append(alsJson(w.element(i)));
            return a;
        }
    }
    // The switch has no default label, so a compiler can warn when a new WertTyp is not handled;
    // such a value would end up here as null.
    return QJsonValue();
}

QJsonArray texte(const std::vector<std::string>& liste) {
    QJsonArray a;
    for (const std::string& t : liste) a.append(QString::fromStdString(t));
    return a;
}

}  // namespace

QJsonObject ZustandsBericht::erstellen(const QString& panelOrdner, const plattform::Seite& seite,
                                       const plattform::QtSeitenContainer& container,
                                       const plattform::Protokoll& protokoll) {
    QJsonObject bericht;
    bericht["schema"] = 1;
    bericht["panel"] = panelOrdner;
    QJsonObject seiteJson;
    for (const auto& [name, wert] : seite.zustand())
        seiteJson[QString::fromStdString(name)] = alsJson(wert);
    bericht["page"] = seiteJson;

    QJsonArray kinder = container.zustand();
    bericht["children"] = kinder;
    for (const QJsonValue& k : kinder) {
        // When several children have "keys", the last one wins; when none has, the report has no
        // "footerKeys" at all.
        if (k.toObject().contains("keys")) bericht["footerKeys"] = k.toObject()["keys"];
    }

    // Without errors this stays an empty array, so "errors" is present in the report either way.
    QJsonArray fehler;
    for (const auto& f : protokoll.fehlerberichte()) {
        QJsonObject e;
        e["time"] = QString::fromStdString(f.zeit);
        e["number"] = f.nummer;
        e["description"] = QString::fromStdString(f.beschreibung);
        e["source"] = QString::fromStdString(f.quelle);
        e["procedure"] = QString::fromStdString(f.prozedur);
        e["firstReport"] = f.ersteMeldung;
        fehler.append(e);
    }
    bericht["errors"] = fehler;
    bericht["messages"] = texte(protokoll.meldungen());
    bericht["notes"] = texte(protokoll.hinweise());
    return bericht;
}

bool ZustandsBericht::schreiben(const QJsonObject& bericht, const QString& datei, QString& fehler) {
    QSaveFile f(datei);
    // QSaveFile writes to a temporary file and puts it in place only in commit(). The chain stops
    // at the first failure, so commit() is not reached then and an existing report keeps its old
    // content.
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QJsonDocument(bericht).toJson(QJsonDocument::Indented)) < 0 || !f.commit()) {
        fehler = QString("'%1' can not be written: %2").arg(datei, f.errorString());
        return false;
    }
    return true;
}

}  // namespace zyklora::host
