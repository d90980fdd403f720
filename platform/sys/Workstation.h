#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace k4::sys {

// The IPv4 addresses a host name resolves to, in the resolver's order.
QList<QHostAddress> resolveIPv4(const QString& hostName);

// The address that identifies a workstation in record locks: the first
// non-loopback IPv4 address of its host name, else of an active network
// interface, else 127.0.0.1. (Debian resolves the host name to 127.0.1.1,
// which would give every workstation the same identity.)
QString chooseWorkstationAddress(const QList<QHostAddress>& ofHostName,
                                 const QList<QHostAddress>& ofActiveInterfaces);

// The rule above applied to this machine.
QString workstationAddress();

} // namespace k4::sys
