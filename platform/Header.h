#pragma once

#include "platform/Steuerelement.h"

namespace zyklora::plattform {

/// Page header; the page only places and sizes it.
class Header : public Steuerelement {};

}  // namespace zyklora::plattform
