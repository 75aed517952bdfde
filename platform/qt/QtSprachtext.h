#pragma once

#include <QString>
#include <string>

#include "platform/Plattform.h"

namespace zyklora::plattform {

/// `sprachtext` for a widget: the text of `schluessel` in the active language, else `englisch`.
inline QString sprachtextQt(const std::string& schluessel, const std::string& englisch) {
    return QString::fromStdString(sprachtext(schluessel, englisch));
}

}  // namespace zyklora::plattform
