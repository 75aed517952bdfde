/*
 * Turns a caught exception into the number, description and source of an error report and passes
 * it on under the procedure's name.
 */
#include "core/Trap.h"

#include <new>

#include "core/Fehlerbericht.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

void Trap::melden(std::exception_ptr fehler) noexcept {
    using plattform::LaufzeitFehler;
    double nummer = plattform::fehler::UngueltigerAufruf;
    std::string beschreibung, quelle = "Zyklora";
    try {
        // Rethrowing lets the handlers sort the error by type. bad_alloc must come before its base
        // std::exception, and an error without a number of its own keeps UngueltigerAufruf.
        std::rethrow_exception(fehler);
    } catch (const LaufzeitFehler& f) {
        nummer = f.nummer();
        beschreibung = f.beschreibung();
        quelle = f.quelle();
    } catch (const std::bad_alloc&) {
        nummer = plattform::fehler::KeinSpeicher;
        beschreibung = LaufzeitFehler::beschreibungVon(plattform::fehler::KeinSpeicher);
    } catch (const std::exception& f) {
        beschreibung = f.what();
    } catch (...) {
        beschreibung = "Unknown error";
    }
    ErrMessage(nummer, beschreibung, quelle, prozedur_);
}

}  // namespace zyklora
