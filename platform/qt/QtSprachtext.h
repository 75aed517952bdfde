#pragma once

#include <QString>
#include <string>

#include "platform/Plattform.h"

namespace zyklora::plattform {

/// `sprachtext` for a widget: the text of `schluessel` in the active language, else `englisch`.
inline QString sprachtextQt(const std::string& schluessel, const std::string& englisch) {
    return QString::fromStdString(sprachtext(schluessel, englisch));
}

/// The names of the OK and ESC keys as the footer's keys 10 and 11 show them (texts 10000 and
/// 10001), so that a dialog's keys and the messages that name them read the same.
inline QString okTaste() {
    return sprachtextQt("10000", "OK");
}
inline QString escTaste() {
    return sprachtextQt("10001", "ESC");
}

}  // namespace zyklora::plattform
