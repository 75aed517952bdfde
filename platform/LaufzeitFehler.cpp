/*
 * Builds the run-time errors the panel throws, either from a description given in full or from the
 * fixed text belonging to an error number. The number, description and source stay readable
 * separately.
 */
#include "platform/LaufzeitFehler.h"

#include <utility>

namespace zyklora::plattform {

// The base class is initialised first and copies the description before it is moved into the
// member, so what() and beschreibung() give the same text.
LaufzeitFehler::LaufzeitFehler(int32_t nummer, std::string beschreibung, std::string quelle)
    : std::runtime_error(beschreibung),
      nummer_(nummer),
      beschreibung_(std::move(beschreibung)),
      quelle_(std::move(quelle)) {}

// Only builds the error; throwing it is left to the caller. Number 6 with the addition "Ch1" reads
// "Overflow: Ch1", and without an addition no colon is left behind.
LaufzeitFehler LaufzeitFehler::klassisch(int32_t nummer, std::string quelle, std::string zusatz) {
    std::string text = beschreibungVon(nummer);
    if (!zusatz.empty()) text += ": " + zusatz;
    return LaufzeitFehler(nummer, std::move(text), std::move(quelle));
}

std::string LaufzeitFehler::beschreibungVon(int32_t nummer) {
    switch (nummer) {
        case 5:
            return "Invalid procedure call or argument";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 52:
            return "Bad file name or number";
        case 53:
            return "File not found";
        case 57:
            return "Device I/O error";
        case 70:
            return "Permission denied";
        case 75:
            return "Path/File access error";
        case 91:
            return "Object variable or With block variable not set";
        case 94:
            return "Invalid use of Null";
        case 380:
            return "Invalid property value";
        case 424:
            return "Object required";
        case 429:
            return "Component can't create object";
        case 438:
            return "Object doesn't support this property or method";
        case 481:
            return "Invalid picture";
        case 3021:
            return "No current record";
        // The panel's own numbers 4401 to 4403 land here too, so they need the constructor or an
        // addition to say what happened.
        default:
            return "Application-defined or object-defined error";
    }
}

}  // namespace zyklora::plattform
