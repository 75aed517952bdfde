#pragma once

#include <QProcess>

#include <string>

#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {

/// A Mosquitto of the test's own on a free loopback port with a generated configuration,
/// stopped with the object.
class Testbroker {
  public:
    Testbroker();
    ~Testbroker();
    int port() const { return port_; }
    /// "mqtt://127.0.0.1:<port>".
    std::string adresse() const;

  private:
    Testpanel ordner_;
    QProcess prozess_;
    int port_ = 0;
};

}  // namespace zyklora::test
