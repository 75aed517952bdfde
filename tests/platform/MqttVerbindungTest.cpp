#include "platform/variables/MqttVerbindung.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyklora::plattform {
namespace {

TEST(BrokerAdresse, MqttUndMqttsMitHostUndPort) {
    struct Fall {
        std::string adresse;
        bool gut;
        const char* host;
        int port;
        bool tls;
    };
    const std::vector<Fall> faelle = {
        {"mqtt://127.0.0.1:1883", true, "127.0.0.1", 1883, false},
        {"mqtt://broker.line:18830/", true, "broker.line", 18830, false},
        {"mqtts://broker.line:8884", true, "broker.line", 8884, true},
        {"mqtt://broker", true, "broker", 1883, false},
        {"mqtts://broker", true, "broker", 8883, true},
        {"mqtt://[::1]:1884", true, "::1", 1884, false},
        {"mqtt://host:0", false, "", 0, false},
        {"mqtt://host:65536", false, "", 0, false},
        {"mqtt://host:", false, "", 0, false},
        {"mqtt://host:12x", false, "", 0, false},
        {"mqtt://:1883", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://user@host:1883", false, "", 0, false},
        {"tcp://host:1883", false, "", 0, false},
        {"127.0.0.1:1883", false, "", 0, false},
        {"mqtt://[::1", false, "", 0, false},
    };
    for (const Fall& f : faelle) {
        MqttVerbindung::Einstellungen e;
        e.host = "unchanged";
        std::string fehler;
        EXPECT_EQ(brokerAdresseLesen(f.adresse, e, fehler), f.gut) << f.adresse << ": " << fehler;
        if (f.gut) {
            EXPECT_EQ(e.host, f.host) << f.adresse;
            EXPECT_EQ(e.port, f.port) << f.adresse;
            EXPECT_EQ(e.tls, f.tls) << f.adresse;
        } else {
            EXPECT_EQ(e.host, "unchanged") << "a bad address changes nothing";
            EXPECT_NE(fehler.find(f.adresse), std::string::npos) << fehler;
        }
    }
}

}  // namespace
}  // namespace zyklora::plattform
