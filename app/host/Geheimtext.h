#pragma once

#include <cstddef>
#include <string_view>

namespace zyklora::host {

/// A secret typed a character at a time (a password on the log-in dialog), kept out of QString
/// and of the heap's reuse: it lives in libsodium's guarded, locked memory, and every copy is
/// wiped when it grows, is emptied or is destroyed, so that no image of the process holds it
/// after the check.
class Geheimtext {
  public:
    Geheimtext() = default;
    ~Geheimtext();
    Geheimtext(const Geheimtext&) = delete;
    Geheimtext& operator=(const Geheimtext&) = delete;

    /// Appends `zeichen`; ignored when no memory is left (the text stays as it was).
    void anhaengen(char zeichen);
    /// Removes the last character, if any.
    void letztesEntfernen();
    /// Wipes the text and makes it empty.
    void leeren();
    /// The text, valid until the next change.
    std::string_view text() const { return {daten_, groesse_}; }

  private:
    char* daten_ = nullptr;
    std::size_t groesse_ = 0;
    std::size_t platz_ = 0;
};

}  // namespace zyklora::host
