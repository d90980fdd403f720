#include "InstallationSettings.h"

#include "IniFile.h"
#include "ProgramFolder.h"

namespace k4::sys {

namespace {

const QString kSection = QStringLiteral("Credentials");

QString setting(const IniFile& file, const char* environment, const QString& key) {
    if (qEnvironmentVariableIsSet(environment))
        return qEnvironmentVariable(environment);
    return file.value(kSection, key);
}

} // namespace

QString InstallationSettings::filePath() {
    return programPath(QStringLiteral("daten/Klarion4.credentials"));
}

InstallationSettings InstallationSettings::load() {
    IniFile file(filePath());
    file.load();
    InstallationSettings settings;
    settings.applicationPassword =
        setting(file, "KLARION4_APPLICATION_PASSWORD", QStringLiteral("ApplicationPassword"));
    settings.adminPassword = setting(file, "KLARION4_ADMIN_PASSWORD", QStringLiteral("AdminPassword"));
    settings.database = setting(file, "KLARION4_DATABASE", QStringLiteral("Database")).trimmed();
    return settings;
}

} // namespace k4::sys
