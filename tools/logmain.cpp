/*
 * Hands the arguments after the program's name to LogWerkzeug and returns its result as the exit
 * code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/LogWerkzeug.h"

int main(int argc, char** argv) {
    using zyklora::werkzeug::LogWerkzeug;
    return LogWerkzeug::ausfuehren(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                   std::cerr, LogWerkzeug::vorgabeOrdner());
}
