#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Leseeinstieg.h"

namespace zyklora::fuzz {

using Ausgang = Leseeinstieg::Ausgang;
namespace {

namespace fs = std::filesystem;

// A finding's name says how its reader must end on it: "gelesen-…" taken, "abgewiesen-…"
// refused. That it ends at all, without a fault, is what the sanitizer build checks.
constexpr std::string_view Gelesen = "gelesen-", Abgewiesen = "abgewiesen-";

std::string inhalt(const fs::path& datei) {
    std::ifstream ein(datei, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

std::string meldungen(const Ausgang& a) {
    std::string text;
    for (const std::string& m : a.meldungen) text += "\n  " + m;
    return text;
}

TEST(Fuzzfunde, JederOrdnerGehoertZuEinemZielUndJederFundSagtSeinEnde) {
    int funde = 0;
    for (const fs::directory_entry& ordner : fs::directory_iterator(ZYKLORA_FUZZFUNDE_DIR)) {
        const std::string ziel = ordner.path().filename().string();
        EXPECT_TRUE(ordner.is_directory() && Leseeinstieg::finden(ziel))
            << ziel << " is no fuzz target's folder";
        if (!ordner.is_directory()) continue;
        for (const fs::directory_entry& fund : fs::directory_iterator(ordner)) {
            const std::string name = fund.path().filename().string();
            EXPECT_TRUE(name.starts_with(Gelesen) || name.starts_with(Abgewiesen))
                << ziel << "/" << name << " says neither gelesen- nor abgewiesen-";
            ++funde;
        }
    }
    EXPECT_GT(funde, 0);
}

TEST(Fuzzfunde, JederFundEndetBeiSeinemLeserWieSeinNameSagt) {
    for (const Leseeinstieg& leser : Leseeinstieg::alle()) {
        const fs::path ordner = fs::path(ZYKLORA_FUZZFUNDE_DIR) / leser.name;
        if (!fs::is_directory(ordner)) continue;
        for (const fs::directory_entry& fund : fs::directory_iterator(ordner)) {
            const std::string name = fund.path().filename().string();
            SCOPED_TRACE(std::string(leser.name) + "/" + name);
            const Ausgang a = leser.lesen(inhalt(fund.path()));
            EXPECT_EQ(a.gelesen, name.starts_with(Gelesen)) << meldungen(a);
        }
    }
}

// The seeds from the demo folder are files the panel and the preset tool take as they are: an
// entry point that refused them would fuzz nothing but its refusal.
TEST(Fuzzfunde, DieSaatAusDemDemoordnerWirdGelesen) {
    int gelesen = 0;
    for (const Leseeinstieg& leser : Leseeinstieg::alle()) {
        const fs::path ordner = fs::path(ZYKLORA_FUZZKORPUS_DIR) / leser.name;
        ASSERT_TRUE(fs::is_directory(ordner)) << leser.name << " has no corpus";
        for (const fs::directory_entry& saat : fs::directory_iterator(ordner)) {
            const std::string name = saat.path().filename().string();
            if (!name.starts_with("demo-")) continue;
            SCOPED_TRACE(std::string(leser.name) + "/" + name);
            const Ausgang a = leser.lesen(inhalt(saat.path()));
            EXPECT_TRUE(a.gelesen) << meldungen(a);
            ++gelesen;
        }
    }
    EXPECT_GT(gelesen, 0);
}

}  // namespace
}  // namespace zyklora::fuzz
