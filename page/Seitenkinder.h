#pragma once

#include <array>
#include <string>

#include "core/Zeilentabelle.h"
#include "platform/Seitencontainer.h"

namespace zyklora {

/// The page's designed children in their container; row arrays are indexed by row, null where
/// a row has none. The children themselves stay findable by their object names. A routine that
/// takes the children as `const&` does not change which children there are; what a child shows
/// is the child's own state, not the page's.
struct Seitenkinder {
    /// Creates the children of the design in `container`.
    explicit Seitenkinder(plattform::Seitencontainer& container);

    plattform::Seitencontainer& container;
    plattform::Header* Header = nullptr;
    plattform::Fußzeile* Fußzeile = nullptr;
    plattform::VWSIndex* Überschrift1 = nullptr;
    plattform::VWSIndex* Überschrift2 = nullptr;
    std::array<plattform::VWSIndex*, Zeilentabelle::MaxZeile + 1> Beschriftung{};
    std::array<plattform::VWSVarIn*, Zeilentabelle::MaxZeile + 1> Sollwert{};
    std::array<plattform::VWSIndex*, Zeilentabelle::MaxZeile + 1> Einheit{};
    std::array<plattform::VWSIndex*, Zeilentabelle::MaxZeile + 1> DDBeschriftung{};
    std::array<plattform::VWSIndex*, Zeilentabelle::MaxZeile + 1> DDEinheit{};
    std::array<plattform::Label*, Zeilentabelle::MaxZeile + 1> Istwert{};
    std::array<plattform::Feld*, 3> Feld{};
    plattform::Eingabemaske* Eingabemaske = nullptr;
    plattform::IniEingabe* IniEingabe = nullptr;
    /// The receivers of the DD actual values, by pair 1 … 3 (element 0 unused).
    std::array<plattform::VWSVarServer*, Zeilentabelle::AnzahlDDPaare + 1> DDZahlEmpfang{};
    plattform::VWSLangSelect* VWLanguage = nullptr;

    /// A child by its row index; error 9 for an index the array has no control for.
    template <class T>
    static T& kind(const std::array<T*, Zeilentabelle::MaxZeile + 1>& feld, int zeile) {
        if (zeile < 0 || zeile > Zeilentabelle::MaxZeile ||
            feld[static_cast<std::size_t>(zeile)] == nullptr)
            keinKind(zeile);
        return *feld[static_cast<std::size_t>(zeile)];
    }
    /// A single child; error 91 when it does not exist.
    template <class T>
    static T& objekt(T* kind) {
        if (kind == nullptr) keinObjekt();
        return *kind;
    }

    /// The language text of `schluessel`, or `ersatz` when the table has none (or there is no
    /// language control).
    std::string text(const std::string& schluessel, const std::string& ersatz) const;

  private:
    [[noreturn]] static void keinKind(int zeile);
    [[noreturn]] static void keinObjekt();
};

}  // namespace zyklora
