#pragma once

#include <QString>

namespace k4::core {

// The web addresses of one installation: site settings, not secrets, kept with
// the installation settings (section [WebLinks] of daten/Klarion4.credentials)
// so that an installation can point them elsewhere. Each has a default.
struct WebLinks {
    QString LegalSourcesHost; // scheme and host of the legal-sources page
    QString FirmSite;         // the firm for which the system was made
    QString MakerSite;        // the maker of the system
    QString HelpServer;       // scheme and host of the version check

    static WebLinks Load();

    // The legal-sources page on LegalSourcesHost.
    QString LegalSourcesPage() const;
};

} // namespace k4::core
