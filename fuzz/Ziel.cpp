// One libFuzzer target: the reader named ZYKLORA_FUZZ_LESER, fed each input the fuzzer makes.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Leseeinstieg.h"

namespace {
const zyklora::fuzz::Leseeinstieg* Leser = nullptr;
}

// Qt's application object once for the process, not per input: the pictures need its platform
// (offscreen, as on a panel without a screen), and making one costs far more than an input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication anwendung(*argc, *argv);
    // Qt's warnings on a broken picture ("QBuffer::seek: Invalid pos") would be written for
    // nearly every input; the fuzzer's own report is what counts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Leser = zyklora::fuzz::Leseeinstieg::finden(ZYKLORA_FUZZ_LESER);
    if (!Leser) {
        std::fprintf(stderr, "no reader named %s\n", ZYKLORA_FUZZ_LESER);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
    Leser->lesen({reinterpret_cast<const char*>(daten), groesse});
    return 0;
}
