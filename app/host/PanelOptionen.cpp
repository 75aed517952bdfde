/*
 * Turns the argument list into one options object in a single pass from left to right. Options
 * with values move the loop index over them, and a repeated option overwrites what it stored
 * before. A bad command line comes back as text in the result, so `fehler` has to be looked at
 * before the other fields are used.
 */
#include "app/host/PanelOptionen.h"

namespace zyklora::host {

PanelOptionen PanelOptionen::lesen(const QStringList& argumente, const QString& vorgabeOrdner) {
    PanelOptionen o;
    o.panelOrdner = vorgabeOrdner;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        // Shares `i` with the loop by reference: taking a value moves `i` onto it, so the loop's
        // own step goes on to the next option. On failure the target keeps what it had.
        auto wert = [&](QString& ziel) {
            // A following option does not count as a value: `--panel --state x` is an error that
            // names --panel. A path beginning with two dashes can be given as `./--x`.
            if (i + 1 >= argumente.size() || argumente[i + 1].startsWith("--")) {
                o.fehler = "option " + a + " needs a value";
                return;
            }
            ziel = argumente[++i];
        };
        if (a == "--panel") {
            wert(o.panelOrdner);
            // Empty would read as "not given" and start on another folder than the one meant.
            if (o.fehler.isEmpty() && o.panelOrdner.isEmpty()) o.fehler = "option --panel needs a folder";
        }
        else if (a == "--screenshot")
            wert(o.screenshot);
        else if (a == "--state")
            wert(o.zustand);
        else if (a == "--set-password") {
            if (i + 2 >= argumente.size()) {
                o.fehler = "option --set-password needs a user and a level";
            } else {
                o.benutzer = argumente[++i];
                bool zahl = false;
                o.stufe = argumente[++i].toInt(&zahl);
                // toInt() gives 0 for text that is no number, and 0 is a valid level: only `zahl`
                // tells `abc` from `0`.
                if (!zahl || o.stufe < 0 || o.stufe > 5)
                    o.fehler = "the level of --set-password must be 0 to 5";
            }
        } else if (a == "--set-viewer") {
            if (i + 2 >= argumente.size()) {
                o.fehler = "option --set-viewer needs a user and operate or view";
            } else {
                o.betrachter = argumente[++i];
                const QString art = argumente[++i];
                o.betrachterBedient = art == "operate";
                if (o.betrachter.isEmpty())
                    o.fehler = "option --set-viewer needs a user name";
                else if (art != "operate" && art != "view")
                    o.fehler = "the second value of --set-viewer must be operate or view";
            }
        } else if (a == "--help" || a == "-h")
            o.hilfe = true;
        else
            o.fehler = "unknown option " + a;
        // Stops at the first error, so that a later argument can not replace its message.
        if (!o.fehler.isEmpty()) break;
    }
    return o;
}

// The option names and the level range checked in lesen() stand here a second time and have to be
// changed together.
QString PanelOptionen::hilfeText() {
    return "usage: zyklora-panel [--panel DIR] [--screenshot FILE] [--state FILE] [Qt options]\n"
           "       zyklora-panel [--panel DIR] --set-password USER LEVEL\n"
           "       zyklora-panel [--panel DIR] --set-viewer USER operate|view\n"
           "  --panel DIR         panel folder (default: ZYKLORA_PANEL, else your own copy of\n"
           "                      the installed demo in $XDG_DATA_HOME/zyklora, made on the\n"
           "                      first start; in a build its demo panel folder)\n"
           "  --screenshot FILE   start, show the page, save a PNG picture of it and exit\n"
           "  --state FILE        start, show the page, write its state as JSON and exit\n"
           "  --set-password USER LEVEL\n"
           "                      add or change a user of the panel folder at LEVEL (0 ... 5); "
           "the\n"
           "                      password is read from standard input, without echo on a "
           "terminal\n"
           "  --set-viewer USER operate|view\n"
           "                      add or change a viewer of the remote view (VNC), who may "
           "operate\n"
           "                      the panel or only watch; the password is read as above\n";
}

}  // namespace zyklora::host
