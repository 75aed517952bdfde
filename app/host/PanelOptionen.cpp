#include "app/host/PanelOptionen.h"

namespace zyklora::host {

PanelOptionen PanelOptionen::lesen(const QStringList& argumente, const QString& vorgabeOrdner) {
    PanelOptionen o;
    o.panelOrdner = vorgabeOrdner;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        auto wert = [&](QString& ziel) {
            if (i + 1 >= argumente.size() || argumente[i + 1].startsWith("--")) {
                o.fehler = "option " + a + " needs a value";
                return;
            }
            ziel = argumente[++i];
        };
        if (a == "--panel")
            wert(o.panelOrdner);
        else if (a == "--screenshot")
            wert(o.screenshot);
        else if (a == "--state")
            wert(o.zustand);
        else if (a == "--help" || a == "-h")
            o.hilfe = true;
        else
            o.fehler = "unknown option " + a;
        if (!o.fehler.isEmpty()) break;
    }
    return o;
}

QString PanelOptionen::hilfeText() {
    return "usage: zyklora-panel [--panel DIR] [--screenshot FILE] [--state FILE] [Qt options]\n"
           "  --panel DIR         panel folder (default: the demo panel folder)\n"
           "  --screenshot FILE   start, show the page, save a PNG picture of it and exit\n"
           "  --state FILE        start, show the page, write its state as JSON and exit\n";
}

}  // namespace zyklora::host
