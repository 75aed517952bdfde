#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/Zyklora.h"
#include "platform/qt/QtSeitenContainer.h"
#include "platform/qt/QtVWSIndex.h"
#include "platform/qt/QtVWSVarIn.h"
#include "tests/fixtures/TestPlattform.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {

/// Puts the page module's shared state back to that of a newly loaded module.
void modulZuruecksetzen();

/// A control stand-in that lacks "Font": every access of it fails with error 438.
template <class Basis>
class OhneSchrift : public Basis {
public:
    using Basis::Basis;
    plattform::Wert eigenschaft(const std::string& name) const override {
        if (name == "Font.Size") return plattform::Steuerelement::eigenschaft(name);
        return Basis::eigenschaft(name);
    }
    void setzeEigenschaft(const std::string& name, const plattform::Wert& wert) override {
        if (name == "Font.Size") return plattform::Steuerelement::setzeEigenschaft(name, wert);
        Basis::setzeEigenschaft(name, wert);
    }
};

/// The Qt container with a named failure mode: the controls named in `ohneSchrift`
/// ("Beschriftung_1") are created without a font.
class StoerbarerContainer : public plattform::QtSeitenContainer {
public:
    std::set<std::string> ohneSchrift;

    plattform::VWSIndex* erzeugeVWSIndex(const plattform::Entwurf& e) override {
        if (!ohneSchrift.count(objektName(e))) return QtSeitenContainer::erzeugeVWSIndex(e);
        return merken(new OhneSchrift<plattform::QtVWSIndex>(e, twipsProPixelX(), twipsProPixelY(), this));
    }
    plattform::VWSVarIn* erzeugeVWSVarIn(const plattform::Entwurf& e) override {
        if (!ohneSchrift.count(objektName(e))) return QtSeitenContainer::erzeugeVWSVarIn(e);
        return merken(new OhneSchrift<plattform::QtVWSVarIn>(e, twipsProPixelX(), twipsProPixelY(), this));
    }

private:
    static std::string objektName(const plattform::Entwurf& e) {
        return e.index >= 0 ? e.name + "_" + std::to_string(e.index) : e.name;
    }
};

/// A page on a temporary panel folder with the real platform: write the folder's files, then
/// `starten()` creates the page and raises Initialize.
class Seitentest : public ::testing::Test {
protected:
    Seitentest();
    ~Seitentest() override;

    void starten(std::unique_ptr<plattform::QtSeitenContainer> container = nullptr);
    /// The page's error reports so far, as "procedure:number".
    std::vector<std::string> berichte() const;

    Testpanel panel;
    std::unique_ptr<TestPlattform> plattform;
    std::unique_ptr<plattform::QtSeitenContainer> container;
    std::unique_ptr<Zyklora> seite;
};

}  // namespace zyklora::test
