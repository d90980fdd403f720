/*
 * Checks how a workstation's address is picked from candidate lists and how it is joined with a
 * user name. Tables of cases give both functions fixed input, while the closing checks ask the
 * running machine, which therefore needs a non-loopback address.
 */
#include "platform/sys/Workstation.h"

#include <gtest/gtest.h>

using k4::sys::chooseWorkstationAddress;
using k4::sys::lockHolderText;

TEST(WorkstationAddress, PrefersTheHostNamesThenAnInterfacesNonLoopbackIPv4) {
    const QHostAddress debianLoopback("127.0.1.1"), loopback("127.0.0.1"), lan("192.168.10.7"),
        otherLan("10.1.2.3"), v6("fe80::1");
    struct Case {
        QList<QHostAddress> ofName, ofInterfaces;
        const char* expected;
    };
    // Loopback is no identity: every machine has it.
    const Case cases[] = {
        {{lan}, {otherLan}, "192.168.10.7"},
        {{debianLoopback}, {loopback, otherLan}, "10.1.2.3"},
        {{v6, debianLoopback, lan}, {}, "192.168.10.7"},
        {{debianLoopback}, {loopback, v6}, ""},
        {{}, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseWorkstationAddress(c.ofName, c.ofInterfaces), c.expected);
    // An empty text parses to a null address, which is not loopback, so the next check alone would
    // let it pass.
    EXPECT_FALSE(k4::sys::workstationAddress().isEmpty());
    EXPECT_FALSE(QHostAddress(k4::sys::workstationAddress()).isLoopback());
}

TEST(WorkstationAddress, TheLockHolderIsTheAddressAndTheUserInFiftyCharacters) {
    const QString longUser(60, QLatin1Char('x'));
    struct Case {
        QString address, user, expected;
    };
    // The limit covers the whole text: 15 characters of address, a space and 34 of the 60 name
    // characters make 50.
    const Case cases[] = {
        {"192.0.2.10", "meier", "192.0.2.10 meier"},
        {"192.0.2.10", " ", "192.0.2.10"},
        {"255.255.255.255", longUser, "255.255.255.255 " + QString(34, QLatin1Char('x'))},
        {"", "meier", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lockHolderText(c.address, c.user), c.expected) << c.user.toStdString();
    EXPECT_FALSE(k4::sys::osUserName().isEmpty());
}
