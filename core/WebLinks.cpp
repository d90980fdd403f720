/*
 * Builds the web addresses from the settings file, one row of kLinks per field, and falls back to
 * the row's default when the key is missing or blank. Load reads the file anew on each call.
 */
#include "WebLinks.h"

#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"

namespace k4::core {

namespace {

const QString kSection = QStringLiteral("WebLinks");

// key is the name in the file, field the member that receives the value.
struct Link {
    const char* key;
    QString WebLinks::*field;
    const char* fallback;
};

constexpr Link kLinks[] = {
    {"LegalSourcesHost", &WebLinks::LegalSourcesHost, "https://www.klarion.de"},
    {"FirmSite", &WebLinks::FirmSite, "https://www.klarion.de"},
    {"MakerSite", &WebLinks::MakerSite, "https://www.klarion.de"},
    {"HelpServer", &WebLinks::HelpServer, "https://www.klarion.de"},
};

// Removes repeated slashes too, so that LegalSourcesPage can append a path that begins with one.
QString withoutTrailingSlash(QString address) {
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

WebLinks WebLinks::Load() {
    k4::sys::IniFile file(k4::sys::InstallationSettings::filePath());
    file.load();
    WebLinks links;
    for (const Link& link : kLinks) {
        const QString value = file.value(kSection, QString::fromLatin1(link.key)).trimmed();
        links.*link.field =
            withoutTrailingSlash(value.isEmpty() ? QString::fromLatin1(link.fallback) : value);
    }
    return links;
}

QString WebLinks::LegalSourcesPage() const {
    return LegalSourcesHost + QStringLiteral("/magazin/artikel.php?artikel=79&type=&menuid=45&topmenu=3");
}

} // namespace k4::core
