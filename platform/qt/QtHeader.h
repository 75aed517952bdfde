#pragma once

#include <QFrame>

#include "platform/Header.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Page header band on a Qt page.
class QtHeader : public QtElement<Header, QFrame> {
  public:
    QtHeader(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
};

}  // namespace zyklora::plattform
