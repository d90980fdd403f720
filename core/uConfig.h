#pragma once

// The workstation's configuration file "daten/Klarion4.ini": which bars the main
// window shows, where the windows were, the screenshot mode, the database
// server and the import folders.

#include <QMap>
#include <QString>

namespace k4::core {

// The program file's version ("4.0.49.1") and the build date shown beside it.
QString FileVersionText();
QString FileVersionComment();

// The configuration file's path below the program folder, computed anew on
// every call.
QString ConfigurationPath();

// The whole file in one object: create it, Load, read or change fields, Save
// when something changed. Missing keys read as empty text.
class TConfiguration {
public:
    QString ProgramVersion;
    QString VersionComment;

    QString Toolbar, Captions, Statusbar;
    QString MainX, MainY, MainWidth, MainHeight, Maximized;
    QString ReturnToPosition;
    QString AnlagenX, AnlagenY, WartungenX, WartungenY, SucheX, SucheY;
    QString EinstellungenX, EinstellungenY, ImportX, ImportY;
    QString DatensperrungX, DatensperrungY, AuswertungX, AuswertungY;
    QString ServerIP, ServerPort;
    QString ImportPath, ImportStoragePath;
    QString MDIClient;

    void Load();
    // Writes every key, empty ones too; lines the file holds besides them are
    // kept. false when the file cannot be written.
    bool Save() const;
};

// Saves the configuration; when the file cannot be written the user is told
// what was not kept (for example "Position des Fensters \"Suche\""). Returns
// whether the file was written.
bool SaveConfiguration(const TConfiguration& configuration, const QString& notKept);
// The German sentence that says the configuration file cannot be written.
QString ConfigurationNotWrittenText();

// The start-time repair: each loads the file, replaces values that are out of
// range (a missing file and text that is no whole number count as out of
// range) and saves the whole file once.
void TestCoordinates();
void TestData();
// The coordinate part of the repair on a loaded configuration, without saving:
// what the start uses when the file could not be written.
void RepairCoordinates(TConfiguration& configuration);

// The update tool's older reader of the same file: no [Paths] keys and no
// save. Keys that only it reads are never written by the main program.
class UpdateConfiguration {
public:
    QString ProgramVersion;
    QString VersionComment;
    QString ServerIP, ServerPort;

    void Load();
    // Any other key the reader knows, empty when the file lacks it.
    QString value(const QString& section, const QString& key) const;

private:
    QMap<QString, QString> m_values; // "section/key" in lower case
};

} // namespace k4::core
