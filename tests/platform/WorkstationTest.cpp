#include "platform/sys/Workstation.h"

#include <gtest/gtest.h>

using k4::sys::chooseWorkstationAddress;

TEST(WorkstationAddress, PrefersTheHostNamesThenAnInterfacesNonLoopbackIPv4) {
    const QHostAddress debianLoopback("127.0.1.1"), loopback("127.0.0.1"), lan("192.168.10.7"),
        otherLan("10.1.2.3"), v6("fe80::1");
    struct Case {
        QList<QHostAddress> ofName, ofInterfaces;
        const char* expected;
    };
    const Case cases[] = {
        {{lan}, {otherLan}, "192.168.10.7"},
        {{debianLoopback}, {loopback, otherLan}, "10.1.2.3"},
        {{v6, debianLoopback, lan}, {}, "192.168.10.7"},
        {{debianLoopback}, {loopback, v6}, "127.0.0.1"},
        {{}, {}, "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseWorkstationAddress(c.ofName, c.ofInterfaces), c.expected);
    EXPECT_FALSE(k4::sys::workstationAddress().isEmpty());
}
