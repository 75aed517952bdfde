/*
 * Fixes the format of the messages exchanged between panel and machine line: variable names,
 * topics, and the JSON for states, status, requests and replies. Each kind of message is sent
 * through its encoder and back through its reader, and handwritten payloads then cover what the
 * reader must refuse. Readers return an empty result and put the reason into a string, while
 * pruefen judges a single value and adds a short code. Reading a state refuses a bad value at
 * once, but reading a request lets it through, so that pruefen can name the code for the answer.
 */
#include "platform/variables/Linienprotokoll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyklora::plattform {
namespace {

namespace lp = Linienprotokoll;

// Callers must pass a name that lp::variable knows, since EXPECT_NE records a miss without leaving
// the function. The reference leads to the library's own entry and not to a copy, which lets the
// request test compare addresses.
const lp::Variable& var(const char* name) {
    const lp::Variable* v = lp::variable(name);
    EXPECT_NE(v, nullptr) << name;
    return *v;
}

// Builds the text of a JSON array with one element that may differ. stelle counts from 0, and its
// default of -1 matches no index: zahlen(3, "1", 1, "x") gives [1,x,1]. The parts are inserted as
// they are, so a JSON string has to bring its own quotes.
std::string zahlen(int anzahl, const std::string& wert, int stelle = -1,
                   const std::string& anders = {}) {
    std::string s = "[";
    for (int i = 0; i < anzahl; ++i) {
        if (i) s += ',';
        s += i == stelle ? anders : wert;
    }
    return s + "]";
}

TEST(Linienprotokoll, DieNamenDerSeiteUndDieVariablenDerMaschine) {
    struct Fall {
        std::string name;
        const char* maschine;  // null: no machine variable of the line
        const char* variable;
    };
    // The designation stands twice in a name, before "_T_" and after ".m", and both must agree.
    // The good rows include a hyphen in the designation and an underscore in the variable, so
    // neither sign may be taken as a separator.
    const std::vector<Fall> faelle = {
        {"Ch1.X7_T_zeiten<.mX7_zeiten>", "X7", "zeiten"},
        {"Ch1.X7_T_zeiten<.mX7_zaehler>", "X7", "zaehler"},
        {"Ch1.AB_T_zeiten<.mAB_ddzaehler_1>", "AB", "ddzaehler_1"},
        {"Ch1.AB_T_zeiten<.mAB_ddzaehler_6>", "AB", "ddzaehler_6"},
        {"Ch1.M-2_T_zeiten<.mM-2_zeiten_aender>", "M-2", "zeiten_aender"},
        {"Ch1.X7_T_zeiten<.mAB_zeiten>", nullptr, nullptr},       // two designations
        {"Ch1.X7_T_zeiten<.mX7_ddzaehler_7>", nullptr, nullptr},  // no such counter
        {"Ch1.X7_T_zeiten<.mX7_zeiten", nullptr, nullptr},        // no closing bracket
        {"Ch2.X7_T_zeiten<.mX7_zeiten>", nullptr, nullptr},       // another channel
        {"Ch1._T_zeiten<.m_zeiten>", nullptr, nullptr},           // no designation
        {"parameter<.maschinenbez_1>", nullptr, nullptr},
    };
    for (const Fall& f : faelle) {
        auto o = lp::ort(f.name);
        if (!f.maschine) {
            EXPECT_FALSE(o) << f.name;
            continue;
        }
        ASSERT_TRUE(o) << f.name;
        EXPECT_EQ(o->maschine, f.maschine) << f.name;
        EXPECT_STREQ(o->variable->name, f.variable) << f.name;
        EXPECT_EQ(lp::name(o->maschine, *o->variable), f.name) << "the way back";
    }
    // An array counts as one variable, which gives 1 + 1 + 6 + 1 = 9.
    EXPECT_EQ(lp::variablen().size(), 9u) << "16 times, 8 counters, six DD values, the notice";
    // "zeit" is only the beginning of a known name; a lookup needs the whole name.
    EXPECT_EQ(lp::variable("zeit"), nullptr);
}

TEST(Linienprotokoll, TopicsHabenEineEbeneJeMaschine) {
    EXPECT_EQ(lp::statusTopic("zyklora", "X7"), "zyklora/X7/status");
    EXPECT_EQ(lp::zustandTopic("zyklora", "X7", "zaehler"), "zyklora/X7/state/zaehler");
    // In MQTT "+" stands for exactly one level, so a single subscription covers the machine's
    // state topics and leaves out its status and set topics.
    EXPECT_EQ(lp::zustandFilter("line/a", "X7"), "line/a/X7/state/+");
    EXPECT_EQ(lp::setTopic("zyklora", "AB"), "zyklora/AB/set");
    // The reply topic belongs to a panel and not to a machine: the fixed level "panels" stands
    // where the other topics have the designation, followed by the client id.
    EXPECT_EQ(lp::antwortTopic("zyklora", "panel-1"), "zyklora/panels/panel-1/reply");
}

TEST(Linienprotokoll, ZustandHinUndZurueck) {
    Wert zeiten = Wert::feld(WertTyp::Long, 16);
    // The loop gives values from -2 upwards in steps of 1000, and slot 15 is then replaced by the
    // largest 32-bit number, so both the sign and the full width must survive the trip.
    for (int i = 0; i < 16; ++i) zeiten.setzeElement(i, Wert(int32_t{1000 * i - 2}));
    zeiten.setzeElement(15, Wert(int32_t{2147483647}));
    lp::Zustand z{zeiten, 42, 1700000000123};
    std::string fehler;
    auto zurueck = lp::zustandLesen(var("zeiten"), lp::zustandKodieren(var("zeiten"), z), fehler);
    ASSERT_TRUE(zurueck) << fehler;
    EXPECT_EQ(zurueck->wert, zeiten);
    // The payload names no type, so Long has to come from the variable entry passed to
    // zustandLesen.
    EXPECT_EQ(zurueck->wert.elementTyp(), WertTyp::Long);
    EXPECT_EQ(zurueck->seq, 42u);
    EXPECT_EQ(zurueck->zeit, 1700000000123);

    lp::Zustand notiz{Wert(int16_t{1}), 7, 5};
    auto n = lp::zustandLesen(var("zeiten_aender"),
                              lp::zustandKodieren(var("zeiten_aender"), notiz), fehler);
    ASSERT_TRUE(n) << fehler;
    EXPECT_EQ(n->wert, Wert(int16_t{1}));
    EXPECT_EQ(n->wert.typ(), WertTyp::Integer) << "the page's 16-bit notice";
}

TEST(Linienprotokoll, FehlerhafteZustaendeWerdenNichtGelesen) {
    struct Fall {
        const char* variable;
        std::string payload;
        bool gut;
        const char* imGrund;  // part of the reason for a bad one
    };
    // The limits are tried from both sides: 32767 and -32768 pass for zaehler, 32768 and -32769 do
    // not. The range belongs to the variable, so zeiten only fails at 2147483648. Bad elements sit
    // at index 0, 2 or 3, which catches a reader that looks at the first one only. A seq of 0 is
    // good, a negative or broken one is not.
    const std::vector<Fall> faelle = {
        {"zaehler", R"({"value":)" + zahlen(8, "32767") + R"(,"seq":1,"time":1})", true, ""},
        {"zaehler", R"({"value":)" + zahlen(8, "-32768") + R"(,"seq":0,"time":1})", true, ""},
        {"zaehler", R"({"value":)" + zahlen(8, "1", 3, "32768") + R"(,"seq":1,"time":1})", false,
         "outside"},
        {"zaehler", R"({"value":)" + zahlen(8, "1", 0, "-32769") + R"(,"seq":1,"time":1})",
         false, "outside"},
        {"zaehler", R"({"value":)" + zahlen(7, "1") + R"(,"seq":1,"time":1})", false,
         "7 elements instead of 8"},
        {"zaehler", R"({"value":)" + zahlen(9, "1") + R"(,"seq":1,"time":1})", false,
         "9 elements"},
        {"zaehler", R"({"value":)" + zahlen(8, "1", 2, "1.5") + R"(,"seq":1,"time":1})", false,
         "whole number"},
        {"zaehler", R"({"value":)" + zahlen(8, "1", 2, "\"1\"") + R"(,"seq":1,"time":1})", false,
         "whole number"},
        {"zaehler", R"({"value":5,"seq":1,"time":1})", false, "not an array"},
        {"zeiten", R"({"value":)" + zahlen(16, "2147483648") + R"(,"seq":1,"time":1})", false,
         "outside"},
        {"ddzaehler_2", R"({"value":-2147483648,"seq":3,"time":1})", true, ""},
        {"ddzaehler_2", R"({"value":[1],"seq":3,"time":1})", false, "single number"},
        {"ddzaehler_2", R"({"value":true,"seq":3,"time":1})", false, "whole number"},
        {"zeiten_aender", R"({"value":40000,"seq":3,"time":1})", false, "outside"},
        {"zeiten_aender", R"({"value":1,"seq":-1,"time":1})", false, "seq"},
        {"zeiten_aender", R"({"value":1,"seq":1.5,"time":1})", false, "seq"},
        {"zeiten_aender", R"({"value":1,"time":1})", false, "seq"},
        {"zeiten_aender", R"({"value":1,"seq":1})", false, "time"},
        {"zeiten_aender", R"({"seq":1,"time":1})", false, "value"},
        {"zeiten_aender", R"(not json)", false, "not JSON"},
        {"zeiten_aender", R"([1,2])", false, "not a JSON object"},
        {"zeiten_aender", "", false, "not JSON"},
    };
    for (const Fall& f : faelle) {
        std::string fehler;
        auto z = lp::zustandLesen(var(f.variable), f.payload, fehler);
        EXPECT_EQ(z.has_value(), f.gut) << f.variable << " " << f.payload << ": " << fehler;
        if (!f.gut) {
            // Only part of the reason is compared, which leaves the rest of the wording free to
            // change.
            EXPECT_NE(fehler.find(f.imGrund), std::string::npos) << fehler;
        }
    }
}

TEST(Linienprotokoll, PruefenSagtDenGrundUndDenCode) {
    // The element type of a field does not decide, its numbers do: 40000 in a Long field is
    // refused for its range, 2.5 in a Double field for its type, and -7.0 passes because it is
    // whole.
    Wert zaehler = Wert::feld(WertTyp::Integer, 8);
    Wert kurz = Wert::feld(WertTyp::Integer, 7);
    Wert gross = Wert::feld(WertTyp::Long, 8);
    gross.setzeElement(5, Wert(int32_t{40000}));
    Wert gebrochen = Wert::feld(WertTyp::Double, 8);
    gebrochen.setzeElement(1, Wert(2.5));
    Wert ganzDouble = Wert::feld(WertTyp::Double, 8);
    ganzDouble.setzeElement(1, Wert(-7.0));
    struct Fall {
        const char* variable;
        Wert wert;
        const char* code;  // empty: the value is good
    };
    // A single number where an array is due, or the reverse, counts as "type", and only an array
    // of the wrong length as "count". 3e9 is whole but lies above 2147483647, hence "range".
    const std::vector<Fall> faelle = {
        {"zaehler", zaehler, ""},
        {"zaehler", ganzDouble, ""},
        {"zaehler", kurz, "count"},
        {"zaehler", gross, "range"},
        {"zaehler", gebrochen, "type"},
        {"zaehler", Wert(int16_t{1}), "type"},
        {"ddzaehler_1", Wert(int32_t{-5}), ""},
        {"ddzaehler_1", Wert(3e9), "range"},
        {"ddzaehler_1", Wert("12"), "type"},
        {"ddzaehler_1", Wert::null(), "type"},
        {"ddzaehler_1", Wert(true), "type"},
        {"ddzaehler_1", zaehler, "type"},
        {"zeiten_aender", Wert(int32_t{32768}), "range"},
        {"zeiten_aender", Wert(int16_t{1}), ""},
    };
    for (const Fall& f : faelle) {
        // Both strings start empty for each case, so a code left over from an earlier value can
        // not pass for the one expected, and a good value must leave its code empty.
        std::string fehler, code;
        bool gut = lp::pruefen(var(f.variable), f.wert, fehler, &code);
        EXPECT_EQ(gut, std::string(f.code).empty()) << f.variable << " " << f.wert << ": " << fehler;
        EXPECT_EQ(code, f.code) << f.variable << " " << f.wert;
        if (!gut) {
            EXPECT_NE(fehler.find(f.variable), std::string::npos) << fehler;
        }
    }
}

TEST(Linienprotokoll, StatusOnlineUndDerWilleOffline) {
    std::string fehler;
    auto on = lp::statusLesen(lp::statusKodieren({true, 99}), fehler);
    ASSERT_TRUE(on) << fehler;
    EXPECT_TRUE(on->online);
    EXPECT_EQ(on->zeit, 99);
    auto off = lp::statusLesen(R"({"state":"offline"})", fehler);
    ASSERT_TRUE(off) << fehler;
    EXPECT_FALSE(off->online);
    // The time 5 does not appear in the text. An MQTT will is fixed when the client connects and
    // sent by the broker once the client is lost, so it can not hold the moment of the loss.
    EXPECT_EQ(lp::statusKodieren({false, 5}), R"({"state":"offline"})");
    // An unknown state is an error and is not taken for offline. The time may be absent, as in the
    // offline text above, but one that is present must be a number.
    EXPECT_FALSE(lp::statusLesen(R"({"state":"sleeping"})", fehler));
    EXPECT_FALSE(lp::statusLesen(R"({"state":"online","time":"x"})", fehler));
    EXPECT_FALSE(lp::statusLesen("offline", fehler));
}

TEST(Linienprotokoll, AnfrageHinUndZurueckMitRohenWerten) {
    Wert zaehler = Wert::feld(WertTyp::Integer, 8);
    zaehler.setzeElement(7, Wert(int16_t{-3}));
    lp::Anfrage a;
    a.frist = 1700000000999;
    // An array and a single number, each with its own seq, travel in one request, so the checks
    // below also show that order and pairing are kept.
    a.schreiben = {{&var("zaehler"), zaehler, 4}, {&var("zeiten_aender"), Wert(int16_t{1}), 11}};
    std::string fehler;
    auto b = lp::anfrageLesen(lp::anfrageKodieren(a), fehler);
    ASSERT_TRUE(b) << fehler;
    EXPECT_EQ(b->frist, a.frist);
    ASSERT_EQ(b->schreiben.size(), 2u);
    // Compares addresses: the reader must point at the same table entry that var() returns.
    EXPECT_EQ(b->schreiben[0].variable, &var("zaehler"));
    EXPECT_EQ(b->schreiben[0].seq, 4u);
    EXPECT_EQ(b->schreiben[0].wert.element(7).alsInteger(), -3);
    EXPECT_EQ(b->schreiben[1].seq, 11u);
    EXPECT_TRUE(lp::pruefen(var("zaehler"), b->schreiben[0].wert, fehler)) << fehler;

    // Values are handed on as they came, for the machine to refuse with the reason.
    struct Fall {
        std::string payload;
        bool gelesen;
        const char* code;  // of `pruefen` on the first write, for a request that was read
    };
    // The first four payloads are well formed and only their value is bad, so they are read. The
    // others break the request itself: an unknown variable, an empty list, no seq, no deadline, an
    // object in place of the list, and broken JSON. [1,"x"] is also too short, yet gives "type": a
    // wrong element outweighs a wrong length.
    const std::vector<Fall> faelle = {
        {R"({"writes":[{"variable":"zaehler","value":)" + zahlen(8, "70000") +
             R"(,"seq":1}],"deadline":5})",
         true, "range"},
        {R"({"writes":[{"variable":"zaehler","value":)" + zahlen(3, "1") +
             R"(,"seq":1}],"deadline":5})",
         true, "count"},
        {R"({"writes":[{"variable":"zaehler","value":"x","seq":1}],"deadline":5})", true, "type"},
        {R"({"writes":[{"variable":"zaehler","value":[1,"x"],"seq":1}],"deadline":5})", true,
         "type"},
        {R"({"writes":[{"variable":"zeit","value":1,"seq":1}],"deadline":5})", false, ""},
        {R"({"writes":[],"deadline":5})", false, ""},
        {R"({"writes":[{"variable":"zeiten_aender","value":1}],"deadline":5})", false, ""},
        {R"({"writes":[{"variable":"zeiten_aender","value":1,"seq":1}]})", false, ""},
        {R"({"writes":{},"deadline":5})", false, ""},
        {"{", false, ""},
    };
    for (const Fall& f : faelle) {
        auto r = lp::anfrageLesen(f.payload, fehler);
        ASSERT_EQ(r.has_value(), f.gelesen) << f.payload << ": " << fehler;
        if (!r) continue;
        std::string code;
        EXPECT_FALSE(lp::pruefen(*r->schreiben[0].variable, r->schreiben[0].wert, fehler, &code));
        EXPECT_EQ(code, f.code) << f.payload;
    }
}

TEST(Linienprotokoll, AntwortenHinUndZurueck) {
    std::string fehler;
    lp::Antwort ok;
    ok.ok = true;
    ok.werte = {{&var("ddzaehler_1"), Wert(int32_t{12}), 8}};
    auto r = lp::antwortLesen(lp::antwortKodieren(ok), fehler);
    ASSERT_TRUE(r) << fehler;
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->werte.size(), 1u);
    EXPECT_EQ(r->werte[0].wert, Wert(int32_t{12}));
    EXPECT_EQ(r->werte[0].seq, 8u);

    lp::Antwort nein;
    nein.code = "conflict";
    nein.variable = "zaehler";
    nein.grund = "changed since";
    // werte serves both kinds of reply. After success it holds what was applied, and after a
    // refusal the value and seq that are current at the machine; the payloads below call these
    // "applied" and "current".
    nein.werte = {{&var("zaehler"), Wert::feld(WertTyp::Integer, 8), 9}};
    r = lp::antwortLesen(lp::antwortKodieren(nein), fehler);
    ASSERT_TRUE(r) << fehler;
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->code, "conflict");
    EXPECT_EQ(r->variable, "zaehler");
    EXPECT_EQ(r->grund, "changed since");
    ASSERT_EQ(r->werte.size(), 1u);
    EXPECT_EQ(r->werte[0].seq, 9u);

    // Each payload breaks one rule: ok missing, ok as text, no applied list, one element where
    // zaehler needs 8, no code on a refusal, an unknown variable, no JSON. Unlike in a request, a
    // value of the wrong length already fails while the reply is read.
    const std::vector<std::string> schlecht = {
        R"({"applied":[]})",
        R"({"ok":"yes","applied":[]})",
        R"({"ok":true})",
        R"({"ok":true,"applied":[{"variable":"zaehler","value":[1],"seq":1}]})",
        R"({"ok":false,"reason":"x"})",
        R"({"ok":false,"code":"conflict","current":[{"variable":"x","value":1,"seq":1}]})",
        "nonsense",
    };
    for (const std::string& p : schlecht) EXPECT_FALSE(lp::antwortLesen(p, fehler)) << p;
}

}  // namespace
}  // namespace zyklora::plattform
