#include <exception>
#include <iostream>

#include "module/Zyklora.h"

// The page module's one entry point: the host finds it by name after loading the module.
extern "C" __attribute__((visibility("default"))) zyklora::plattform::Seite* zyklora_seite_erzeugen(
    zyklora::plattform::Seitencontainer* container) {
    if (container == nullptr) return nullptr;
    try {
        return new zyklora::Zyklora(*container);
    } catch (const std::exception& fehler) {
        std::cerr << "zyklora: the page could not be created: " << fehler.what() << std::endl;
        return nullptr;
    }
}
