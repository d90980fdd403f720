/*
 * Gathers the installation's passwords and database name, asking for each value the environment
 * first and the credentials file second. The same variable names serve childProcessEnvironment(),
 * which strips the passwords from what a started process inherits, so a new password variable has
 * to be added there as well.
 */
#include "InstallationSettings.h"

#include "IniFile.h"
#include "ProgramFolder.h"

namespace k4::sys {

namespace {

const QString kSection = QStringLiteral("Credentials");

constexpr const char* kApplicationPasswordVariable = "KLARION4_APPLICATION_PASSWORD";
constexpr const char* kAdminPasswordVariable = "KLARION4_ADMIN_PASSWORD";
// Read by the database client itself when a login names no password.
constexpr const char* kClientPasswordVariable = "ISC_PASSWORD";

QString setting(const IniFile& file, const char* environment, const QString& key) {
    // The test is for being set, not for having content: a variable set to an empty text still
    // overrides the file.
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
    // The result is not needed: a file that can't be read leaves no lines, and each value then
    // comes from its variable or is empty.
    file.load();
    InstallationSettings settings;
    settings.applicationPassword =
        setting(file, kApplicationPasswordVariable, QStringLiteral("ApplicationPassword"));
    settings.adminPassword = setting(file, kAdminPasswordVariable, QStringLiteral("AdminPassword"));
    // Only the database name is trimmed. The passwords keep blanks, even one directly after the
    // "=" in the file, since these count as part of them.
    settings.database = setting(file, "KLARION4_DATABASE", QStringLiteral("Database")).trimmed();
    return settings;
}

QProcessEnvironment childProcessEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the copy is changed; the running program keeps its own variables.
    for (const char* name : {kApplicationPasswordVariable, kAdminPasswordVariable, kClientPasswordVariable})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace k4::sys
