#pragma once

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Frame line drawing some of its four edges; the page only places and sizes it.
class Feld : public Steuerelement {};

}  // namespace zyklora::plattform
