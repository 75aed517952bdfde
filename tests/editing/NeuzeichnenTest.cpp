#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <set>

#include "tests/editing/Bedienung.h"
#include "tests/fixtures/Malzaehler.h"

namespace zyklora::test {
namespace {

// What a show and an OK cost on the screen and on the disk: only what changed is painted again,
// and an OK puts the line's presets on disk in one replace of its file.
class Neuzeichnen : public Bedienung {
  protected:
    // Until what the last step left is painted.
    static void ruhen() { QTest::qWait(50); }
    static bool enthaelt(const std::vector<std::string>& namen, const std::string& name) {
        return std::find(namen.begin(), namen.end(), name) != namen.end();
    }
};

TEST_F(Neuzeichnen, EinZweitesZeigenOhneAenderungMaltNichtsNeu) {
    zeigen();
    ruhen();
    Malzaehler malen(container.get());
    seite->UserControl_Show();
    ruhen();
    const std::vector<std::string> gemalt = malen.gemalte();
    for (const std::string& name : gemalt)
        EXPECT_TRUE(name == "Zeit") << name << " painted again though nothing of it changed";
}

TEST_F(Neuzeichnen, OkMaltNurDieGeaendertenZeilenUndErsetztDieLiniendateiEinmal) {
    zeigen();
    eingeben(1, "2.5");
    eingeben(21, "7");
    ruhen();

    const int beobachter = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(beobachter, 0);
    ASSERT_GE(inotify_add_watch(beobachter, panel.pfad("Parameter").c_str(), IN_MOVED_TO), 0);
    std::array<bool, 10> freiVorher{};
    for (uint8_t t = 1; t <= 9; ++t) freiVorher[t] = seite->kinder().Fußzeile->tasteFreigabe(t);
    Malzaehler malen(container.get());
    taste(Qt::Key_F10);  // OK, as the operator presses it
    ruhen();

    EXPECT_EQ(maschine(Zeiten).element(0).alsLong(), 2500);
    EXPECT_EQ(maschine(Zaehler).element(0).alsLong(), 7);
    EXPECT_FALSE(seite->eingabe().Geaendert);
    int ersetzt = 0;
    alignas(inotify_event) char puffer[4096];
    for (ssize_t n; (n = ::read(beobachter, puffer, sizeof puffer)) > 0;)
        for (char* p = puffer; p < puffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len > 0 && std::string(e->name) == "Line.ini") ++ersetzt;
            p += sizeof(inotify_event) + e->len;
        }
    ::close(beobachter);
    EXPECT_EQ(ersetzt, 1) << "one durable replace for the two rows, whatever was written";

    const std::vector<std::string> gemalt = malen.gemalte();
    EXPECT_TRUE(enthaelt(gemalt, "Sollwert_1")) << "green no more";
    EXPECT_TRUE(enthaelt(gemalt, "Sollwert_21"));
    for (int zeile = 2; zeile <= 36; ++zeile)
        if (zeile != 21)
            EXPECT_FALSE(enthaelt(gemalt, "Sollwert_" + std::to_string(zeile)))
                << "row " << zeile << " did not change";
    // Keys 4 and 9 wait for the entries to be written; the others stay as they are.
    EXPECT_FALSE(freiVorher[4]);
    EXPECT_TRUE(seite->kinder().Fußzeile->tasteFreigabe(4));
    EXPECT_TRUE(enthaelt(gemalt, "Taste4"));
    for (uint8_t t = 1; t <= 9; ++t)
        if (seite->kinder().Fußzeile->tasteFreigabe(t) == freiVorher[t])
            EXPECT_FALSE(enthaelt(gemalt, "Taste" + std::to_string(t))) << "key " << int(t);
}

}  // namespace
}  // namespace zyklora::test
