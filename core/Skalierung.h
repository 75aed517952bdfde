#pragma once

#include <cstdint>
#include <string>

#include "platform/Seitencontainer.h"
#include "platform/Steuerelement.h"

namespace zyklora {

/// Module state of the scaling, shared by every page of the process: the last page started
/// sets it for all.
namespace MGlobal {
extern int16_t Aufloesung;
extern std::string AufloesungStr;
extern float FaktorX;
extern float FaktorY;
extern float TwipsProPixelX;
extern float TwipsProPixelY;
extern bool Arabisch;
}  // namespace MGlobal

/// Works out the resolution the page is scaled for and the scale factors, from
/// "parameter<.aufloesung>", the screen's twips per pixel and "Ch-1.param_client<.arabisch>".
void HoleAufloesung(const int16_t& entwurfBreite, const plattform::Seitencontainer& bildschirm);

/// Places, sizes and re-fonts one child control: a nonzero geometry value is set as it is, 0
/// rescales the control's own value; `SchriftAnpassen` -1 adapts the font.
void PosObjekt(plattform::Steuerelement& Objekt, const float& Hoehe, const float& Links,
               const float& Oben, const float& Breite, const int16_t& SchriftAnpassen,
               const int16_t& MinSchrift, const int16_t& EntwurfAufloesung,
               const int16_t& EntwurfTwipsX, const int16_t& EntwurfTwipsY,
               const int16_t& NichtSpiegeln);

}  // namespace zyklora
