#pragma once

#include <QWidget>

#include "platform/VWSLangSelect.h"
#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

/// Invisible language selector that looks texts up in the active language.
class QtVWSLangSelect : public QtElement<VWSLangSelect, QWidget> {
  public:
    QtVWSLangSelect(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
    std::string text(const std::string& schluessel) const override;
};

}  // namespace zyklora::plattform
