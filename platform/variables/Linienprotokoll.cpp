/*
 * Converts between the panel's values and the JSON messages exchanged with machines, and between
 * variable names and topics. One table of variables drives it: type, number of elements and range
 * decide how a value is written and checked. Data from a machine is checked while it is read,
 * whereas a request's values are taken in raw and judged separately by pruefen. The readers return
 * nothing and set `fehler` when a message does not fit. Apart from the constant table no state is
 * kept.
 */
#include "platform/variables/Linienprotokoll.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <chrono>
#include <cmath>
#include <limits>

namespace zyklora::plattform::Linienprotokoll {

namespace {

// Both integer ranges fit exactly in a double, so a number can be compared with its limits before
// it is converted.
constexpr double Int16Unten = std::numeric_limits<int16_t>::min();
constexpr double Int16Oben = std::numeric_limits<int16_t>::max();
constexpr double Int32Unten = std::numeric_limits<int32_t>::min();
constexpr double Int32Oben = std::numeric_limits<int32_t>::max();
// JSON numbers are doubles: integers beyond 2^53 are no longer exact.
constexpr double GroessteGanzeZahl = 9007199254740992.0;

// A full name carries the machine twice: "Ch1." + machine + "_T_zeiten<.m" + machine + the
// variable's suffix.
const char* const NamePraefix = "Ch1.";
const char* const NameMitte = "_T_zeiten<.m";

QByteArray roh(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

std::string text(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// `objekt` is written only on success. A valid JSON array or plain value is refused too, since the
// messages are objects.
bool objektLesen(const std::string& payload, QJsonObject& objekt, std::string& fehler) {
    QJsonParseError pe{};
    QJsonDocument doc = QJsonDocument::fromJson(roh(payload), &pe);
    if (pe.error != QJsonParseError::NoError) {
        fehler = "not JSON: " + pe.errorString().toStdString();
        return false;
    }
    if (!doc.isObject()) {
        fehler = "not a JSON object";
        return false;
    }
    objekt = doc.object();
    return true;
}

// Accepts 3 and 3.0 but not 3.5 or "3". A missing key arrives as an undefined value and fails the
// first test, so callers need no separate check for it.
bool ganzeZahl(const QJsonValue& v, double& zahl) {
    if (!v.isDouble()) return false;
    zahl = v.toDouble();
    return std::isfinite(zahl) && std::floor(zahl) == zahl && std::fabs(zahl) <= GroessteGanzeZahl;
}

bool seqLesen(const QJsonObject& o, uint64_t& seq, std::string& fehler) {
    double z = 0;
    // The sign is tested before the conversion below, because turning a negative double into an
    // unsigned integer is undefined.
    if (!ganzeZahl(o.value("seq"), z) || z < 0) {
        fehler = "\"seq\" is missing or not a whole number ≥ 0";
        return false;
    }
    seq = static_cast<uint64_t>(z);
    return true;
}

// Expects a whole number already checked against the variable's range; converting a double outside
// the target type is undefined.
Wert element(const Variable& v, double z) {
    if (v.typ == WertTyp::Integer) return Wert(static_cast<int16_t>(z));
    return Wert(static_cast<int32_t>(z));
}

// The wire value of `v` as the machine publishes it: whole numbers of the variable's type, the
// right count, each in range.
std::optional<Wert> wertLesen(const Variable& v, const QJsonValue& j, std::string& fehler) {
    const std::string wo = std::string("\"") + v.name + "\": ";
    auto zahlPruefen = [&](const QJsonValue& e, double& z) {
        if (!ganzeZahl(e, z)) {
            fehler = wo + "not a whole number";
            return false;
        }
        // The limits themselves are allowed. For "zaehler" 32767 passes and 32768 is refused.
        if (z < v.unten || z > v.oben) {
            fehler = wo + "value " + std::to_string(static_cast<long long>(z)) + " outside " +
                     std::to_string(static_cast<long long>(v.unten)) + " … " +
                     std::to_string(static_cast<long long>(v.oben));
            return false;
        }
        return true;
    };
    // Zero elements marks a single number, not an empty array.
    if (v.elemente == 0) {
        double z = 0;
        if (j.isArray()) {
            fehler = wo + "an array where a single number belongs";
            return std::nullopt;
        }
        if (!zahlPruefen(j, z)) return std::nullopt;
        return element(v, z);
    }
    if (!j.isArray()) {
        fehler = wo + "not an array";
        return std::nullopt;
    }
    QJsonArray a = j.toArray();
    // The count must match exactly: "zaehler" needs 8 numbers, and 7 or 9 are both refused.
    if (a.size() != v.elemente) {
        fehler = wo + std::to_string(a.size()) + " elements instead of " +
                 std::to_string(v.elemente);
        return std::nullopt;
    }
    Wert feld = Wert::feld(v.typ, static_cast<std::size_t>(v.elemente));
    for (qsizetype i = 0; i < a.size(); ++i) {
        double z = 0;
        // One bad element rejects the whole array, so a partly filled one is not returned.
        if (!zahlPruefen(a.at(i), z)) return std::nullopt;
        feld.setzeElement(static_cast<std::size_t>(i), element(v, z));
    }
    return feld;
}

// A request's value as it came: numbers as Double (an array of numbers as an array of Double),
// anything else as Null; `pruefen` then says what is wrong with it.
Wert rohwertLesen(const QJsonValue& j) {
    if (j.isDouble()) return Wert(j.toDouble());
    if (!j.isArray()) return Wert::null();
    QJsonArray a = j.toArray();
    Wert feld = Wert::feld(WertTyp::Double, static_cast<std::size_t>(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        // A single entry that is no number turns the whole value into Null: [1, "x"] becomes Null,
        // while [1, 2.5] stays an array for `pruefen` to judge.
        if (!a.at(i).isDouble()) return Wert::null();
        feld.setzeElement(static_cast<std::size_t>(i), Wert(a.at(i).toDouble()));
    }
    return feld;
}

// Expects a value that fits `v`. The loop follows the value's own element count and does not
// compare it with the variable's.
QJsonValue wertKodieren(const Variable& v, const Wert& w) {
    auto zahl = [&](const Wert& e) {
        return v.typ == WertTyp::Integer ? QJsonValue(static_cast<int>(e.alsInteger()))
                                         : QJsonValue(static_cast<qint64>(e.alsLong()));
    };
    if (v.elemente == 0) return zahl(w);
    QJsonArray a;
    for (std::size_t i = 0; i < w.anzahl(); ++i) a.append(zahl(w.element(i)));
    return a;
}

QJsonArray werteKodieren(const std::vector<Schreiben>& werte) {
    QJsonArray a;
    for (const Schreiben& s : werte) {
        QJsonObject o;
        // The variable pointer must be set; it is followed without a test.
        o["variable"] = s.variable->name;
        o["value"] = wertKodieren(*s.variable, s.wert);
        o["seq"] = static_cast<qint64>(s.seq);
        a.append(o);
    }
    return a;
}

// A list of {variable, value, seq}; `streng` checks each value as the machine publishes it.
bool werteLesen(const QJsonValue& j, bool streng, std::vector<Schreiben>& werte,
                std::string& fehler) {
    if (!j.isArray()) {
        fehler = "the list of values is not an array";
        return false;
    }
    for (const QJsonValue& e : j.toArray()) {
        if (!e.isObject()) {
            fehler = "an entry of the list is not an object";
            return false;
        }
        QJsonObject o = e.toObject();
        // A missing or non-text "variable" becomes an empty name, which the table does not know,
        // so it ends as an unknown variable.
        std::string name = o.value("variable").toString().toStdString();
        const Variable* v = variable(name);
        if (!v) {
            fehler = "unknown variable \"" + name + "\"";
            return false;
        }
        Schreiben s;
        s.variable = v;
        if (!seqLesen(o, s.seq, fehler)) return false;
        // The strict path rejects the message on a bad value. The other keeps the raw value, so
        // the rest of the request survives and the fault can be reported for that variable.
        if (streng) {
            auto w = wertLesen(*v, o.value("value"), fehler);
            if (!w) return false;
            s.wert = *w;
        } else {
            s.wert = rohwertLesen(o.value("value"));
        }
        // After a failure the list still holds the entries before the bad one; the callers here
        // then return nothing, so it does not get out.
        werte.push_back(std::move(s));
    }
    return true;
}

std::string verbinden(const std::string& wurzel, const std::string& maschine,
                      const std::string& rest) {
    return wurzel + "/" + maschine + "/" + rest;
}

}  // namespace

const std::vector<Variable>& variablen() {
    // Built on first use and never changed, so pointers to its entries stay valid until the
    // program ends. The first column names the variable in messages, the second closes its full
    // panel name.
    static const std::vector<Variable> alle = {
        {"zeiten", "_zeiten>", WertTyp::Long, 16, Int32Unten, Int32Oben},
        {"zaehler", "_zaehler>", WertTyp::Integer, 8, Int16Unten, Int16Oben},
        {"ddzaehler_1", "_ddzaehler_1>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"ddzaehler_2", "_ddzaehler_2>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"ddzaehler_3", "_ddzaehler_3>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"ddzaehler_4", "_ddzaehler_4>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"ddzaehler_5", "_ddzaehler_5>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"ddzaehler_6", "_ddzaehler_6>", WertTyp::Long, 0, Int32Unten, Int32Oben},
        {"zeiten_aender", "_zeiten_aender>", WertTyp::Integer, 0, Int16Unten, Int16Oben},
    };
    return alle;
}

const Variable* variable(const std::string& name) {
    // Compares the text exactly, case included; an unknown name gives a null pointer that callers
    // must test.
    for (const Variable& v : variablen())
        if (name == v.name) return &v;
    return nullptr;
}

// Takes a full name apart. "Ch1.M1_T_zeiten<.mM1_zeiten>" has the middle part at position 6, which
// gives machine "M1"; what follows the middle is "M1_zeiten>", and without the machine the suffix
// "_zeiten>" finds the variable "zeiten".
std::optional<Ort> ort(const std::string& name) {
    const std::string praefix = NamePraefix, mitte = NameMitte;
    if (name.compare(0, praefix.size(), praefix) != 0) return std::nullopt;
    std::size_t m = name.find(mitte, praefix.size());
    // Position 4, right behind the prefix, would mean an empty machine name.
    if (m == std::string::npos || m == praefix.size()) return std::nullopt;
    std::string bez = name.substr(praefix.size(), m - praefix.size());
    std::string rest = name.substr(m + mitte.size());
    // Both mentions of the machine must agree, so "Ch1.M1_T_zeiten<.mM2_zeiten>" is no valid name.
    if (rest.compare(0, bez.size(), bez) != 0) return std::nullopt;
    std::string suffix = rest.substr(bez.size());
    // The whole remainder must equal a suffix. That also catches "M1" followed by "M12_zeiten>":
    // it passes the test above but leaves "2_zeiten>", which matches nothing.
    for (const Variable& v : variablen())
        if (suffix == v.suffix) return Ort{bez, &v};
    return std::nullopt;
}

// The reverse of `ort`: it joins the parts in the order that function takes them apart.
std::string name(const std::string& maschine, const Variable& variable) {
    return NamePraefix + maschine + NameMitte + maschine + variable.suffix;
}

std::string statusTopic(const std::string& wurzel, const std::string& maschine) {
    return verbinden(wurzel, maschine, "status");
}

std::string zustandTopic(const std::string& wurzel, const std::string& maschine,
                         const std::string& variable) {
    return verbinden(wurzel, maschine, "state/" + variable);
}

std::string zustandFilter(const std::string& wurzel, const std::string& maschine) {
    // "+" is the MQTT wildcard for exactly one level, so one subscription covers the state topics
    // of all the machine's variables.
    return verbinden(wurzel, maschine, "state/+");
}

std::string setTopic(const std::string& wurzel, const std::string& maschine) {
    return verbinden(wurzel, maschine, "set");
}

std::string antwortTopic(const std::string& wurzel, const std::string& clientId) {
    // The client id gives each panel a reply topic of its own.
    return wurzel + "/panels/" + clientId + "/reply";
}

int64_t jetztMs() {
    using namespace std::chrono;
    // Milliseconds since 1970 by the system clock, which can jump when the clock is set.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Judges a value before it is written, including the raw ones from `anfrageLesen`. The outcome is
// text in `fehler` and, when `code` is not null, one of "type", "range" or "count". Both stay
// untouched when the value fits.
bool pruefen(const Variable& v, const Wert& wert, std::string& fehler, std::string* code) {
    const std::string wo = std::string("\"") + v.name + "\": ";
    auto falsch = [&](const char* c, std::string grund) {
        fehler = wo + grund;
        if (code) *code = c;
        return false;
    };
    // Only the four numeric types count as numbers. Null, which `rohwertLesen` returns for
    // unusable input, therefore ends as a "type" error.
    auto zahl = [&](const Wert& e) -> std::optional<double> {
        switch (e.typ()) {
            case WertTyp::Integer:
            case WertTyp::Long:
            case WertTyp::Single:
            case WertTyp::Double:
                return e.alsDouble();
            default:
                return std::nullopt;
        }
    };
    auto elementPruefen = [&](const Wert& e) {
        auto z = zahl(e);
        // The order matters: first that there is a number, then that it is finite, then that it is
        // whole. 2.0 passes as a Double, 2.5 does not.
        if (!z || !std::isfinite(*z) || std::floor(*z) != *z)
            return falsch("type", "not a whole number");
        if (*z < v.unten || *z > v.oben)
            return falsch("range", "value " + std::to_string(static_cast<long long>(*z)) +
                                       " outside " +
                                       std::to_string(static_cast<long long>(v.unten)) + " … " +
                                       std::to_string(static_cast<long long>(v.oben)));
        return true;
    };
    if (v.elemente == 0) {
        if (wert.istFeld()) return falsch("type", "an array where a single number belongs");
        return elementPruefen(wert);
    }
    if (!wert.istFeld()) return falsch("type", "not an array");
    // A wrong count is reported before any element is looked at.
    if (wert.anzahl() != static_cast<std::size_t>(v.elemente))
        return falsch("count", std::to_string(wert.anzahl()) + " elements instead of " +
                                   std::to_string(v.elemente));
    for (std::size_t i = 0; i < wert.anzahl(); ++i)
        if (!elementPruefen(wert.element(i))) return false;
    return true;
}

std::string zustandKodieren(const Variable& v, const Zustand& z) {
    QJsonObject o;
    o["value"] = wertKodieren(v, z.wert);
    o["seq"] = static_cast<qint64>(z.seq);
    o["time"] = static_cast<qint64>(z.zeit);
    return text(o);
}

std::optional<Zustand> zustandLesen(const Variable& v, const std::string& payload,
                                    std::string& fehler) {
    QJsonObject o;
    if (!objektLesen(payload, o, fehler)) return std::nullopt;
    // Tested separately so that an absent value is named as such; `wertLesen` would call it not a
    // whole number or not an array.
    if (!o.contains("value")) {
        fehler = "\"value\" is missing";
        return std::nullopt;
    }
    Zustand z;
    auto w = wertLesen(v, o.value("value"), fehler);
    if (!w) return std::nullopt;
    z.wert = *w;
    if (!seqLesen(o, z.seq, fehler)) return std::nullopt;
    double zeit = 0;
    if (!ganzeZahl(o.value("time"), zeit)) {
        fehler = "\"time\" is missing or not a whole number";
        return std::nullopt;
    }
    // Unlike the sequence number, the time may be negative.
    z.zeit = static_cast<int64_t>(zeit);
    return z;
}

std::string statusKodieren(const Status& s) {
    QJsonObject o;
    o["state"] = s.online ? "online" : "offline";
    // An offline status carries no time; `statusLesen` accepts it without one.
    if (s.online) o["time"] = static_cast<qint64>(s.zeit);
    return text(o);
}

std::optional<Status> statusLesen(const std::string& payload, std::string& fehler) {
    QJsonObject o;
    if (!objektLesen(payload, o, fehler)) return std::nullopt;
    QString state = o.value("state").toString();
    Status s;
    // A missing "state" reads as an empty text, matches neither word and is refused, not taken as
    // offline.
    if (state == "online") {
        s.online = true;
    } else if (state != "offline") {
        fehler = "\"state\" is neither \"online\" nor \"offline\"";
        return std::nullopt;
    }
    // The time is the machine's clock: the panel judges freshness by when it heard the status.
    double zeit = 0;
    // The time may be absent, but one that is present must be a whole number or the status is
    // refused.
    if (o.contains("time")) {
        if (!ganzeZahl(o.value("time"), zeit)) {
            fehler = "\"time\" is not a whole number";
            return std::nullopt;
        }
        s.zeit = static_cast<int64_t>(zeit);
    }
    return s;
}

std::string anfrageKodieren(const Anfrage& a) {
    QJsonObject o;
    o["writes"] = werteKodieren(a.schreiben);
    o["deadline"] = static_cast<qint64>(a.frist);
    return text(o);
}

std::optional<Anfrage> anfrageLesen(const std::string& payload, std::string& fehler) {
    QJsonObject o;
    if (!objektLesen(payload, o, fehler)) return std::nullopt;
    Anfrage a;
    double frist = 0;
    if (!ganzeZahl(o.value("deadline"), frist)) {
        fehler = "\"deadline\" is missing or not a whole number";
        return std::nullopt;
    }
    a.frist = static_cast<int64_t>(frist);
    // Read without the strict check: a value of the wrong kind or range still gives a request. A
    // broken list, an unknown variable or a bad "seq" rejects it as a whole.
    if (!werteLesen(o.value("writes"), false, a.schreiben, fehler)) return std::nullopt;
    // An empty "writes" array is well formed, so it needs this test of its own.
    if (a.schreiben.empty()) {
        fehler = "the request writes nothing";
        return std::nullopt;
    }
    return a;
}

std::string antwortKodieren(const Antwort& a) {
    QJsonObject o;
    o["ok"] = a.ok;
    // The same list goes out under two names: the values applied on success, the current ones on a
    // refusal.
    if (a.ok) {
        o["applied"] = werteKodieren(a.werte);
    } else {
        o["code"] = QString::fromStdString(a.code);
        o["variable"] = QString::fromStdString(a.variable);
        o["reason"] = QString::fromStdString(a.grund);
        o["current"] = werteKodieren(a.werte);
    }
    return text(o);
}

std::optional<Antwort> antwortLesen(const std::string& payload, std::string& fehler) {
    QJsonObject o;
    if (!objektLesen(payload, o, fehler)) return std::nullopt;
    // toBool gives false for anything that is not a boolean, so without this test a missing "ok"
    // would pass for a refusal.
    if (!o.value("ok").isBool()) {
        fehler = "\"ok\" is missing or not true/false";
        return std::nullopt;
    }
    Antwort a;
    a.ok = o.value("ok").toBool();
    if (a.ok) {
        // A success must carry the list "applied"; when it is missing the reply is refused as not
        // holding an array.
        if (!werteLesen(o.value("applied"), true, a.werte, fehler)) return std::nullopt;
        return a;
    }
    a.code = o.value("code").toString().toStdString();
    a.variable = o.value("variable").toString().toStdString();
    a.grund = o.value("reason").toString().toStdString();
    // A refusal needs its code, while a missing "variable" or "reason" simply comes back empty.
    if (a.code.empty()) {
        fehler = "a refusal without \"code\"";
        return std::nullopt;
    }
    // The current values are optional, but when present they must pass the strict check or the
    // whole reply is dropped.
    if (o.contains("current") && !werteLesen(o.value("current"), true, a.werte, fehler))
        return std::nullopt;
    return a;
}

}  // namespace zyklora::plattform::Linienprotokoll
