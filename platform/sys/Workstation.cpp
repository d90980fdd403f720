/*
 * Works out who this workstation and its user are, for the text that marks a record lock.
 * Addresses are gathered from the host name and from the network interfaces, and
 * chooseWorkstationAddress() picks one without touching the system itself, so the choice can be
 * tested with made-up lists.
 */
#include "Workstation.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <pwd.h>
#include <unistd.h>

namespace k4::sys {

namespace {

bool isUsableIPv4(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
}

QList<QHostAddress> activeInterfaceAddresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
        const auto flags = network.flags();
        // An interface can be switched on yet have no working connection, so both flags are
        // required.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : network.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}

} // namespace

// Loopback addresses are still in this result; chooseWorkstationAddress() drops them. The lookup
// blocks until the resolver answers.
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
    // The host name's list is searched to its end first, so an interface address counts only if
    // that list has no usable entry.
    for (const auto* candidates : {&ofHostName, &ofActiveInterfaces}) {
        for (const QHostAddress& address : *candidates) {
            if (isUsableIPv4(address))
                return address.toString();
        }
    }
    return {};
}

QString workstationAddress() {
    return chooseWorkstationAddress(resolveIPv4(QHostInfo::localHostName()), activeInterfaceAddresses());
}

QString osUserName() {
    // The client library names the user by the effective user id's account.
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
    // Reached when the user id has no account entry; an unset variable then gives an empty name.
    return qEnvironmentVariable("USER");
}

QString lockHolderText(const QString& address, const QString& user) {
    if (address.isEmpty())
        return {};
    const QString trimmedUser = user.trimmed();
    if (trimmedUser.isEmpty())
        return address.left(kLockHolderLength);
    // An IPv4 address takes at most 15 characters and the blank one more, so at least 34 of the 50
    // remain for the user name. The cut falls at the end and leaves the address whole.
    return (address + QLatin1Char(' ') + trimmedUser).left(kLockHolderLength);
}

} // namespace k4::sys
