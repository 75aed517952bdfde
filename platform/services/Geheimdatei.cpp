/*
 * Hands out the first line of a secret's file, once its type and its permission bits have passed.
 */
#include "platform/services/Geheimdatei.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace zyklora::plattform {

std::string fuerAndereLesbar(unsigned modus) {
    // 077 covers the rights of group and others: 0640 leaves 040 and is refused, 0600 leaves 0 and
    // gives the empty text.
    if ((modus & 077) == 0) return {};
    char text[8];
    std::snprintf(text, sizeof text, "%04o", modus & 07777);
    return std::string("may be read by other users (mode ") + text +
           "): allow its owner only (chmod 600)";
}

std::optional<std::string> geheimnisLesen(const std::string& datei, std::string& grund) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        grund = "can not be read";
        return std::nullopt;
    }
    if (grund = fuerAndereLesbar(st.st_mode); !grund.empty()) return std::nullopt;
    std::ifstream ein(datei, std::ios::binary);
    std::string zeile;
    if (!ein || !std::getline(ein, zeile)) {
        grund = "can not be read";
        return std::nullopt;
    }
    // getline cuts at '\n' only, so a file with CRLF line ends leaves a '\r' here.
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    if (zeile.empty()) {
        grund = "holds no password";
        return std::nullopt;
    }
    return zeile;
}

}  // namespace zyklora::plattform
