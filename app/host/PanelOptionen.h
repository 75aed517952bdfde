#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zyklora::host {

/// The panel's command-line options (Qt's own options are taken by QApplication first).
struct PanelOptionen {
    /// --panel; `vorgabeOrdner` of lesen() when not given.
    QString panelOrdner;
    QString screenshot;
    QString zustand;
    /// --set-password USER LEVEL: add or change a user, the password read from standard input.
    QString benutzer;
    int stufe = -1;
    /// --set-viewer USER operate|view: add or change a remote viewer, the password read from
    /// standard input.
    QString betrachter;
    bool betrachterBedient = false;
    /// The message that explains a bad command line; empty when it was fine.
    QString fehler;
    bool hilfe = false;

    /// Options from `argumente` (without the program name); `vorgabeOrdner` when --panel is
    /// not given.
    static PanelOptionen lesen(const QStringList& argumente, const QString& vorgabeOrdner);
    /// One run without an operator: start-up and show, write the files, exit.
    bool ohneBediener() const { return !screenshot.isEmpty() || !zustand.isEmpty(); }
    bool passwortSetzen() const { return !benutzer.isEmpty(); }
    bool betrachterSetzen() const { return !betrachter.isEmpty(); }
    static QString hilfeText();
};

}  // namespace zyklora::host
