#include "Workstation.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace k4::sys {

namespace {

bool isUsableIPv4(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
}

QList<QHostAddress> activeInterfaceAddresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
        const auto flags = network.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : network.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}

} // namespace

QList<QHostAddress> resolveIPv4(const QString& hostName) {
    QList<QHostAddress> result;
    for (const QHostAddress& address : QHostInfo::fromName(hostName).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            result.append(address);
    }
    return result;
}

QString chooseWorkstationAddress(const QList<QHostAddress>& ofHostName,
                                 const QList<QHostAddress>& ofActiveInterfaces) {
    for (const auto* candidates : {&ofHostName, &ofActiveInterfaces}) {
        for (const QHostAddress& address : *candidates) {
            if (isUsableIPv4(address))
                return address.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

QString workstationAddress() {
    return chooseWorkstationAddress(resolveIPv4(QHostInfo::localHostName()), activeInterfaceAddresses());
}

} // namespace k4::sys
