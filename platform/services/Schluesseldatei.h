#pragma once

#include <optional>
#include <string>

#include "platform/services/Aenderungslog.h"

namespace zyklora::plattform {

/// The change log's key file: the key's 32 random bytes as 64 hex digits on one line, made for
/// its owner alone (0600) when it is missing and refused when others may read it, since whoever
/// reads the key can rewrite the log unseen. The panel and the log tool share it.
class Schluesseldatei {
  public:
    /// The key in `pfad`, made of fresh random bytes first when the file is missing. The file
    /// is made exclusively: when another process made it meanwhile, its key is read and used.
    /// Nothing, with a message naming the file in `fehler`, when it can not be made or read,
    /// others than its owner may read it, or it holds no key of 64 hex digits.
    static std::optional<Aenderungslog::Schluessel> laden(const std::string& pfad,
                                                          std::string& fehler);
};

}  // namespace zyklora::plattform
