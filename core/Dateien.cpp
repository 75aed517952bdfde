#include "core/Dateien.h"

#include <dlfcn.h>

#include <filesystem>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Plattform.h"

namespace zyklora {

namespace {

// Hidden files (a leading dot) and anything but an ordinary file do not count.
bool gewoehnlicheDatei(const std::string& pfad) {
    if (pfad.empty()) return false;
    std::filesystem::path p(pfad);
    if (p.filename().string().rfind('.', 0) == 0) return false;
    std::error_code fehler;
    return std::filesystem::is_regular_file(p, fehler);
}

}  // namespace

std::string HoleDateiNamen(const std::string& name) {
    Trap trap("HoleDateiNamen");
    std::string ergebnis, aufgeloest;
    trap([&] { aufgeloest = MGlobal::Umgebung().Pfad(name); });
    if (trap.test([&] { return gewoehnlicheDatei(aufgeloest); })) {
        trap([&] { ergebnis = aufgeloest; });
    } else {
        trap([&] { MGlobal::Meldung("File '" + aufgeloest + "' can not be loaded !"); });
        trap([&] { ergebnis.clear(); });
    }
    return ergebnis;
}

std::shared_ptr<plattform::Bild> HoleBild(const std::string& name) {
    std::shared_ptr<plattform::Bild> ergebnis;
    std::string pfad;
    try {
        pfad = MGlobal::Umgebung().Pfad(name);
    } catch (...) {
        return nullptr;  // a name that cannot be resolved gives no picture and no message
    }
    // A name that would leave the panel folder resolves to nothing: no picture, no message.
    if (pfad.empty()) return nullptr;
    try {
        ergebnis = plattform::Plattform::instanz().bildLaden(pfad);
    } catch (...) {
        try {
            MGlobal::Meldung("Picture '" + MGlobal::Umgebung().Pfad(name) +
                             "' can not be loaded !");
        } catch (...) {
        }
        ergebnis.reset();
    }
    return ergebnis;
}

std::string HoleOCXNamen() {
    Trap trap("HoleOCXNamen");
    std::string ergebnis;
    trap([&] {
        // Any address inside this module names the module's file.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&HoleOCXNamen), &info) == 0 || info.dli_fname == nullptr)
            throw plattform::LaufzeitFehler::klassisch(plattform::fehler::DateiNichtGefunden,
                                                       "Zyklora", "module file");
        ergebnis = std::filesystem::path(info.dli_fname).stem().string();
    });
    return ergebnis;
}

}  // namespace zyklora
