#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace k4::sys {

// The IPv4 addresses a host name resolves to, in the resolver's order.
QList<QHostAddress> resolveIPv4(const QString& hostName);

// The address that identifies a workstation in record locks: the first
// non-loopback IPv4 address of its host name, else of an active network
// interface, else none (empty). A loopback address is never an identity:
// Debian resolves the host name to 127.0.1.1, and every machine has
// 127.0.0.1, so it would give every workstation the same one.
QString chooseWorkstationAddress(const QList<QHostAddress>& ofHostName,
                                 const QList<QHostAddress>& ofActiveInterfaces);

// The rule above applied to this machine.
QString workstationAddress();

// The name of the operating-system user this program runs as, as the
// database client reports it to the server; empty when it cannot be read.
QString osUserName();

// The width of the lock holder column "IPAdresse".
inline constexpr int kLockHolderLength = 50;

// The text that names a lock's holder: the workstation's address, then, after
// a blank, the user, so that two sessions on one address (a terminal server)
// are told apart. At most kLockHolderLength characters (the user is cut);
// empty without an address, which is no identity.
QString lockHolderText(const QString& address, const QString& user);

} // namespace k4::sys
