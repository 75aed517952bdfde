#pragma once

#include <QJsonObject>
#include <QString>

namespace zyklora::plattform {
class Seite;
class QtSeitenContainer;
class Protokoll;
}  // namespace zyklora::plattform

namespace zyklora::host {

/// The state of a running page as JSON: its flags, every child control, the footer keys, and
/// the error reports, messages and notes of the run.
class ZustandsBericht {
  public:
    static QJsonObject erstellen(const QString& panelOrdner, const plattform::Seite& seite,
                                 const plattform::QtSeitenContainer& container,
                                 const plattform::Protokoll& protokoll);
    /// Writes `bericht` to `datei`; false when it cannot be written.
    static bool schreiben(const QJsonObject& bericht, const QString& datei, QString& fehler);
};

}  // namespace zyklora::host
