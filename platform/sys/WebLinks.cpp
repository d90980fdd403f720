/*
 * Reads the three web addresses from the same settings file that holds the credentials, each with
 * a built-in default. A file that can't be read simply yields the defaults.
 */
#include "WebLinks.h"

#include "IniFile.h"
#include "InstallationSettings.h"

namespace k4::sys {

namespace {

QString link(const IniFile& file, const QString& key, const QString& fallback) {
    QString value = file.value(QStringLiteral("Links"), key).trimmed();
    // Removes every trailing slash, so "host//" becomes "host". A value made only of slashes ends
    // up empty and gives the fallback.
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value.isEmpty() ? fallback : value;
}

} // namespace

WebLinks WebLinks::load() {
    IniFile file(InstallationSettings::filePath());
    file.load();
    WebLinks links;
    links.helpServer = link(file, QStringLiteral("HelpServer"), QStringLiteral("https://hilfe.klarion.de"));
    links.firmSite = link(file, QStringLiteral("FirmSite"), QStringLiteral("https://www.klarion.de"));
    links.legalSourcesServer =
        link(file, QStringLiteral("LegalSourcesServer"), QStringLiteral("https://www.klarion.de"));
    return links;
}

} // namespace k4::sys
