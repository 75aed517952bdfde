#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Wert.h"

namespace zyklora::plattform {

/// The machine line's wire format over MQTT 5, one home for the panel's channel and for
/// zyklora-machine: topic names, the JSON payloads and what a value of each variable may be.
/// Topics (root from the line settings, default "zyklora"):
///   <root>/<designation>/status            retained, {"state":"online","time":ms} or the
///                                          machine's will {"state":"offline"}
///   <root>/<designation>/state/<variable>  retained, {"value":number|array,"seq":n,"time":ms}
///   <root>/<designation>/set               a write request (MQTT 5 response topic, correlation
///                                          data, message expiry)
///   <root>/panels/<client id>/reply        the machine's answer to a request
namespace Linienprotokoll {

inline constexpr const char* StandardWurzel = "zyklora";

/// A machine variable of the line: its name on the wire, its value's type and element count
/// (0: a single value) and the range of each element.
struct Variable {
    const char* name;     // "zeiten", "zaehler", "ddzaehler_1" … "ddzaehler_6", "zeiten_aender"
    const char* suffix;   // the page's name ends in "<.m" + designation + suffix: "_zeiten>"
    WertTyp typ;          // Long (32 bits) or Integer (16 bits), per element
    int elemente;
    double unten, oben;
};
/// Every variable a machine serves, in a fixed order.
const std::vector<Variable>& variablen();
/// The variable named `name` on the wire, or null.
const Variable* variable(const std::string& name);

/// Where a page's process variable lives on the line.
struct Ort {
    std::string maschine;  // designation
    const Variable* variable;
};
/// "Ch1.X7_T_zeiten<.mX7_zaehler>" → {"X7", zaehler}; nothing for a name that is no machine
/// variable of the line (or whose two designations differ).
std::optional<Ort> ort(const std::string& name);
/// The page's process-variable name of `variable` of machine `maschine`.
std::string name(const std::string& maschine, const Variable& variable);

std::string statusTopic(const std::string& wurzel, const std::string& maschine);
std::string zustandTopic(const std::string& wurzel, const std::string& maschine,
                         const std::string& variable);
/// The filter of all of a machine's state topics ("<root>/<m>/state/+").
std::string zustandFilter(const std::string& wurzel, const std::string& maschine);
std::string setTopic(const std::string& wurzel, const std::string& maschine);
std::string antwortTopic(const std::string& wurzel, const std::string& clientId);

/// Milliseconds since the epoch, the unit of every time on the wire.
int64_t jetztMs();

/// True when `wert` is a value `v` may hold: its type (whole numbers only), element count and
/// each element within the range; otherwise false with the reason in `fehler` and, when `code`
/// is given, the answer's refusal code in it ("type", "count" or "range").
bool pruefen(const Variable& v, const Wert& wert, std::string& fehler,
             std::string* code = nullptr);

/// A variable's state as the machine publishes it.
struct Zustand {
    Wert wert;
    uint64_t seq = 0;
    int64_t zeit = 0;
};
std::string zustandKodieren(const Variable& v, const Zustand& z);
/// The state in `payload`, checked against `v`; nothing (reason in `fehler`) when it is not
/// JSON, lacks a field, or its value is not one `v` may hold.
std::optional<Zustand> zustandLesen(const Variable& v, const std::string& payload,
                                    std::string& fehler);

/// A machine's status: online (with the time it was said) or offline.
struct Status {
    bool online = false;
    int64_t zeit = 0;
};
std::string statusKodieren(const Status& s);
std::optional<Status> statusLesen(const std::string& payload, std::string& fehler);

/// One write of a request, or one value of an answer.
struct Schreiben {
    const Variable* variable = nullptr;
    Wert wert;
    /// In a request: the sequence number of the value the write is based on; in an answer: the
    /// sequence number the variable has now.
    uint64_t seq = 0;
};
/// A write request: all of its writes are applied, or none.
struct Anfrage {
    std::vector<Schreiben> schreiben;
    /// The machine applies nothing after this time (ms since the epoch).
    int64_t frist = 0;
};
std::string anfrageKodieren(const Anfrage& a);
/// The request in `payload`; nothing (reason in `fehler`) when it is not JSON, lacks a field,
/// writes nothing or names an unknown variable. Its values come as sent (numbers as Double,
/// arrays of numbers as arrays of Double, anything else as Null): the machine checks each with
/// `pruefen`, so that its answer can say what was wrong.
std::optional<Anfrage> anfrageLesen(const std::string& payload, std::string& fehler);

/// The machine's answer.
struct Antwort {
    bool ok = false;
    /// Why it refused: "conflict", "type", "range", "count", "deadline", "unknown", "refused".
    std::string code;
    /// The variable it refused for (empty when the request as a whole).
    std::string variable;
    /// For the operator: what was wrong.
    std::string grund;
    /// ok: the values applied and their new sequence numbers; conflict: the values the machine
    /// holds now.
    std::vector<Schreiben> werte;
};
std::string antwortKodieren(const Antwort& a);
/// The answer in `payload`, its values checked as a state's are; nothing (reason in `fehler`)
/// when it is malformed.
std::optional<Antwort> antwortLesen(const std::string& payload, std::string& fehler);

}  // namespace Linienprotokoll

}  // namespace zyklora::plattform
