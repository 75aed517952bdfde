#pragma once

#include <functional>
#include <memory>

#include "bench/Hostplattform.h"
#include "module/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::bench {

/// The page on a temporary panel folder with the host's services, started as the panel's
/// window starts it (Initialize, shown, Resize, Show) and painted once on view.
class Benchseite {
  public:
    /// `ordner` writes the panel folder's files; `linienDatei` as for `Hostplattform`;
    /// `dienste`, when given, changes the host's services before the page is made.
    Benchseite(const std::function<void(const test::Testpanel&)>& ordner, bool linienDatei = true,
               const std::function<void(Hostplattform&)>& dienste = {});
    ~Benchseite();
    Benchseite(const Benchseite&) = delete;
    Benchseite& operator=(const Benchseite&) = delete;

    /// True when the start painted every child on view and reported no error.
    bool bereit() const { return bereit_; }
    /// The QWidget of one of the page's children.
    static QWidget* widget(plattform::Steuerelement* kind);

    test::Testpanel panel;
    std::unique_ptr<Hostplattform> plattform;
    std::unique_ptr<plattform::QtSeitenContainer> container;
    std::unique_ptr<Zyklora> seite;

  private:
    bool bereit_ = false;
};

}  // namespace zyklora::bench
