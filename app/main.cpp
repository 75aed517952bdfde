/*
 * Hands the command line first to plattformWaehlen, then to ausfuehren, whose result is the exit
 * code.
 */
#include "app/host/PanelAnwendung.h"

int main(int argc, char** argv) {
    zyklora::host::PanelAnwendung::plattformWaehlen(argc, argv);
    return zyklora::host::PanelAnwendung::ausfuehren(argc, argv);
}
