#pragma once

namespace zyklora::host {

/// The panel application: options, services, page module, window and event loop.
class PanelAnwendung {
  public:
    /// Chooses Qt's platform before the application object exists: offscreen for a run
    /// without an operator, and, without a display, offscreen served over VNC on loopback.
    static void plattformWaehlen(int argc, char** argv);
    /// Runs the panel; the process's exit code.
    static int ausfuehren(int argc, char** argv);
};

}  // namespace zyklora::host
