/*
 * Provides the fallback for late-bound members: unless a subclass overrides them, reading and
 * setting both throw, naming the control's class and the member.
 */
#include "platform/Steuerelement.h"

#include "platform/LaufzeitFehler.h"

namespace zyklora::plattform {

Wert Steuerelement::eigenschaft(const std::string& name) const {
    throw LaufzeitFehler::klassisch(fehler::EigenschaftFehlt, klassenName(), name);
}

void Steuerelement::setzeEigenschaft(const std::string& name, const Wert&) {
    throw LaufzeitFehler::klassisch(fehler::EigenschaftFehlt, klassenName(), name);
}

}  // namespace zyklora::plattform
