#pragma once

#include <QString>

namespace k4::sys {

// The web addresses of one installation: the maker's help server (version
// check), the web site of the firm the system was made for and the host of
// the legal sources. Section [Links] of the installation settings file
// (InstallationSettings::filePath), keys HelpServer, FirmSite and
// LegalSourcesServer; a missing or empty key gives the default. Each value is
// scheme and host without a trailing slash.
struct WebLinks {
    QString helpServer;
    QString firmSite;
    QString legalSourcesServer;

    static WebLinks load();
};

} // namespace k4::sys
