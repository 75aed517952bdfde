#pragma once

#include <string>
#include <vector>

#include "platform/Aenderungen.h"
#include "platform/Meldungen.h"
#include "platform/ProzessVariablen.h"
#include "platform/Umgebung.h"

namespace zyklora {

/// The services the page's procedures reach: the process-variable object and the environment
/// service, each created on first use and kept for the process, and the message boxes.
namespace MGlobal {
/// The process-variable object; error 91 when the host installed none.
plattform::ProzessVariablen& Variablen();
/// The environment service, created on first use (it lives in the platform, one per set of
/// services); error 429 when it cannot be created.
plattform::Umgebung& Umgebung();
/// The change log every change of the page goes into; error 91 when the host installed none.
plattform::Aenderungen& Aenderungen();
/// Shows `text` in a modal message box with an OK button.
void Meldung(const std::string& text);
/// Asks `text` in a modal box with Yes and No; true for Yes.
bool Frage(const std::string& text);
/// Shows `zeilen` under `text` in a modal box and asks to confirm them; true when confirmed.
bool Pruefen(const std::string& text, const std::vector<plattform::Meldungen::Pruefzeile>& zeilen);
}  // namespace MGlobal

}  // namespace zyklora
