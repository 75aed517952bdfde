#pragma once

#include <QString>

#include "platform/Seite.h"

namespace zyklora::host {

/// The page module, loaded at run time as a panel loads its pages.
class SeitenModul {
  public:
    /// Loads the module in `datei`; `fehler()` tells why when it could not.
    explicit SeitenModul(const QString& datei);
    ~SeitenModul();
    SeitenModul(const SeitenModul&) = delete;
    SeitenModul& operator=(const SeitenModul&) = delete;

    bool geladen() const { return erzeugen_ != nullptr; }
    const QString& fehler() const { return fehler_; }
    /// A new page in `container`, or null.
    plattform::Seite* seiteErzeugen(plattform::Seitencontainer& container) const;

    /// The page module beside the running program.
    static QString vorgabeDatei();

  private:
    void* handle_ = nullptr;
    plattform::SeiteErzeugen erzeugen_ = nullptr;
    QString fehler_;
};

}  // namespace zyklora::host
