#pragma once

#include <string>

#include "tests/fixtures/Testpanel.h"

namespace zyklora::bench {

/// The panel folders the page's benchmarks run on.
namespace Panelordner {

/// A page of the two machines at `aufloesung` pixels, with no preset database: three DD pairs,
/// two rows in minutes and hours, and every language text the page asks for.
void start(const test::Testpanel& panel, int aufloesung, const std::string& weitere = "");
/// A full page at 1024 pixels: machine X7's 27 rows among 350 records, a page INI of 20
/// machines with every footer key, 50 language texts, three DD pairs.
void voll(const test::Testpanel& panel);
/// Machine X7's rows at 1280 pixels, entries permitted at the top level, three DD pairs.
void eingabe(const test::Testpanel& panel);

}  // namespace Panelordner

}  // namespace zyklora::bench
