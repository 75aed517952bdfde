#include "platform/services/Geheimdatei.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace zyklora::plattform {

std::optional<std::string> geheimnisLesen(const std::string& datei, std::string& grund) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        grund = "can not be read";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0) {
        char modus[8];
        std::snprintf(modus, sizeof modus, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        grund = std::string("may be read by other users (mode ") + modus +
                "): allow its owner only (chmod 600)";
        return std::nullopt;
    }
    std::ifstream ein(datei, std::ios::binary);
    std::string zeile;
    if (!ein || !std::getline(ein, zeile)) {
        grund = "can not be read";
        return std::nullopt;
    }
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    if (zeile.empty()) {
        grund = "holds no password";
        return std::nullopt;
    }
    return zeile;
}

}  // namespace zyklora::plattform
