/*
 * Opens a shared library, looks up its one factory function and makes pages through it. A failure
 * throws nothing: it leaves a text and a null factory pointer, and that pointer, not the library
 * handle, decides whether the module counts as loaded.
 */
#include "app/host/SeitenModul.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zyklora::host {

SeitenModul::SeitenModul(const QString& datei) {
    // RTLD_NOW makes a missing symbol fail here with a text, not later at a first call.
    handle_ = dlopen(QFile::encodeName(datei).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        fehler_ = QString("the page module '%1' can not be loaded: %2")
                      .arg(datei, QString::fromLocal8Bit(dlerror()));
        return;
    }
    erzeugen_ =
        reinterpret_cast<plattform::SeiteErzeugen>(dlsym(handle_, plattform::SeiteErzeugenSymbol));
    if (erzeugen_ == nullptr)
        fehler_ = QString("'%1' is no page module: it has no %2")
                      .arg(datei, plattform::SeiteErzeugenSymbol);
}

SeitenModul::~SeitenModul() {
    // The module stays loaded: module state (the error display among it) lives until the end.
    handle_ = nullptr;
}

plattform::Seite* SeitenModul::seiteErzeugen(plattform::Seitencontainer& container) const {
    return erzeugen_ ? erzeugen_(&container) : nullptr;
}

QString SeitenModul::vorgabeDatei() {
    const QDir programm(QCoreApplication::applicationDirPath());
    for (const QString& kandidat :
         {programm.filePath("Zyklora.so"), programm.filePath("../lib/zyklora/Zyklora.so")}) {
        if (QFileInfo::exists(kandidat)) return QDir::cleanPath(kandidat);
    }
    // Neither place holds the file: the first is named, so that the load error shows a path.
    return programm.filePath("Zyklora.so");
}

}  // namespace zyklora::host
