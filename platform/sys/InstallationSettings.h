#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace k4::sys {

// Secrets and site settings of one installation, kept out of the program and out
// of the workstation's configuration file: "daten/Klarion4.credentials" in the
// program folder (readable by its owner only), section [Credentials], keys
// ApplicationPassword, AdminPassword and Database. Environment variables
// KLARION4_APPLICATION_PASSWORD, KLARION4_ADMIN_PASSWORD and KLARION4_DATABASE
// override the file.
struct InstallationSettings {
    QString applicationPassword; // of the database user APPLICATION
    QString adminPassword;       // of the database administrator SYSDBA
    QString database;            // replaces the alias "klarion4" when set (a path or another alias)

    static InstallationSettings load();
    static QString filePath();
};

// The environment a process started by the program inherits: the program's own,
// without the variables that carry passwords (the installation's overrides and
// the database client's own).
QProcessEnvironment childProcessEnvironment();

} // namespace k4::sys
