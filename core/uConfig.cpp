/*
 * Moves the configuration file into a TConfiguration and back, and repairs values that break the
 * rules below. The table kEntries joins each key to a field; Load and Save both walk it, so they
 * cover the same keys. The rule tables name fields the same way, and TestCoordinates and TestData
 * each run load, repair and save over them. UpdateConfiguration reads the same file through a key
 * list of its own and keeps the values in a map.
 */
#include "uConfig.h"

#include "ProgramVersion.h"
#include "uFormDialog.h"
#include "uMisc.h"

#include "platform/sys/IniFile.h"
#include "platform/sys/ProgramFolder.h"

#include <array>
#include <optional>

namespace k4::core {

namespace {

using Field = QString TConfiguration::*;

// A key without a row here is neither read into the object nor changed in the file, so a new
// setting needs both a field and a row.
struct Entry {
    const char* section;
    const char* key;
    Field field;
};

// Every key of the file, in the order Load reads and Save writes them.
constexpr std::array kEntries = {
    Entry{"View", "Toolbar", &TConfiguration::Toolbar},
    Entry{"View", "Captions", &TConfiguration::Captions},
    Entry{"View", "Statusbar", &TConfiguration::Statusbar},
    Entry{"Origins", "MainX", &TConfiguration::MainX},
    Entry{"Origins", "MainY", &TConfiguration::MainY},
    Entry{"Origins", "MainWidth", &TConfiguration::MainWidth},
    Entry{"Origins", "MainHeight", &TConfiguration::MainHeight},
    Entry{"Origins", "Maximized", &TConfiguration::Maximized},
    Entry{"ClientOrigins", "ReturnToPosition", &TConfiguration::ReturnToPosition},
    Entry{"ClientOrigins", "AnlagenX", &TConfiguration::AnlagenX},
    Entry{"ClientOrigins", "AnlagenY", &TConfiguration::AnlagenY},
    Entry{"ClientOrigins", "WartungenX", &TConfiguration::WartungenX},
    Entry{"ClientOrigins", "WartungenY", &TConfiguration::WartungenY},
    Entry{"ClientOrigins", "SucheX", &TConfiguration::SucheX},
    Entry{"ClientOrigins", "SucheY", &TConfiguration::SucheY},
    Entry{"ClientOrigins", "EinstellungenX", &TConfiguration::EinstellungenX},
    Entry{"ClientOrigins", "EinstellungenY", &TConfiguration::EinstellungenY},
    Entry{"ClientOrigins", "ImportX", &TConfiguration::ImportX},
    Entry{"ClientOrigins", "ImportY", &TConfiguration::ImportY},
    Entry{"ClientOrigins", "DatensperrungX", &TConfiguration::DatensperrungX},
    Entry{"ClientOrigins", "DatensperrungY", &TConfiguration::DatensperrungY},
    Entry{"ClientOrigins", "AuswertungX", &TConfiguration::AuswertungX},
    Entry{"ClientOrigins", "AuswertungY", &TConfiguration::AuswertungY},
    Entry{"Network", "ServerIP", &TConfiguration::ServerIP},
    Entry{"Network", "ServerPort", &TConfiguration::ServerPort},
    Entry{"Paths", "ImportPath", &TConfiguration::ImportPath},
    Entry{"Paths", "ImportStoragePath", &TConfiguration::ImportStoragePath},
    Entry{"Screenshots", "MDIClient", &TConfiguration::MDIClient},
};

// A whole-number coordinate and its valid range.
struct CoordinateRule {
    Field field;
    // Both limits are themselves valid values.
    int low, high;
    const char* replacement;
};

// The replacement is a start value, not the nearest limit: a MainWidth of 500 becomes 1000, not
// 512. Each replacement must lie inside its own range, or the repair would rewrite the value at
// every start.
constexpr std::array kCoordinateRules = {
    CoordinateRule{&TConfiguration::MainX, 0, 2048, "0"},
    CoordinateRule{&TConfiguration::MainY, 0, 1024, "0"},
    CoordinateRule{&TConfiguration::MainWidth, 512, 4096, "1000"},
    CoordinateRule{&TConfiguration::MainHeight, 256, 2048, "740"},
    CoordinateRule{&TConfiguration::AnlagenX, 0, 2048, "10"},
    CoordinateRule{&TConfiguration::AnlagenY, 0, 1024, "10"},
    CoordinateRule{&TConfiguration::WartungenX, 0, 2048, "15"},
    CoordinateRule{&TConfiguration::WartungenY, 0, 1024, "15"},
    CoordinateRule{&TConfiguration::SucheX, 0, 2048, "25"},
    CoordinateRule{&TConfiguration::SucheY, 0, 1024, "25"},
    CoordinateRule{&TConfiguration::EinstellungenX, 0, 2048, "30"},
    CoordinateRule{&TConfiguration::EinstellungenY, 0, 1024, "30"},
    CoordinateRule{&TConfiguration::DatensperrungX, 0, 2048, "45"},
    CoordinateRule{&TConfiguration::DatensperrungY, 0, 1024, "45"},
};

// A switch with two valid values (exact, case-sensitive); anything else gets
// the replacement.
struct SwitchRule {
    Field field;
    const char* first;
    const char* second;
    const char* replacement;
};

// Stands apart from kDataRules because RepairCoordinates applies it together with the positions;
// TestData leaves this field alone.
constexpr SwitchRule kReturnToPositionRule{&TConfiguration::ReturnToPosition, "Enabled", "Disabled",
                                           "Enabled"};

constexpr std::array kDataRules = {
    SwitchRule{&TConfiguration::Toolbar, "Enabled", "Disabled", "Enabled"},
    SwitchRule{&TConfiguration::Captions, "Enabled", "Disabled", "Enabled"},
    SwitchRule{&TConfiguration::Statusbar, "Enabled", "Disabled", "Enabled"},
    SwitchRule{&TConfiguration::MDIClient, "0", "1", "0"},
};

void apply(TConfiguration& configuration, const SwitchRule& rule) {
    QString& value = configuration.*rule.field;
    // An empty field and a different spelling such as enabled match neither value and are
    // replaced.
    if (value != QLatin1String(rule.first) && value != QLatin1String(rule.second))
        value = QString::fromLatin1(rule.replacement);
}

void apply(TConfiguration& configuration, const CoordinateRule& rule) {
    QString& value = configuration.*rule.field;
    bool isNumber = false;
    // toInt fails on empty text, on 12.5 and on numbers beyond int, and isNumber then forces the
    // replacement. A valid text stays exactly as it was, since only the check uses the number.
    const int number = value.trimmed().toInt(&isNumber);
    if (!isNumber || number < rule.low || number > rule.high)
        value = QString::fromLatin1(rule.replacement);
}

// The result of load is not checked: without a file the keys read as empty text, which the rules
// treat as invalid.
k4::sys::IniFile loadedFile() {
    k4::sys::IniFile ini(ConfigurationPath());
    ini.load();
    return ini;
}

// The keys the update tool's reader knows.
constexpr std::array<std::pair<const char*, const char*>, 40> kUpdateToolKeys = {{
    {"View", "Toolbar"},
    {"View", "Captions"},
    {"View", "Statusbar"},
    {"View", "Color"},
    {"View", "MainColor"},
    {"Windows", "Firmendaten"},
    {"Windows", "Kunden"},
    {"Windows", "Anlagen"},
    {"Windows", "Suche"},
    {"Windows", "Einstellungen"},
    {"Windows", "Rechnungen"},
    {"Origins", "MainX"},
    {"Origins", "MainY"},
    {"Origins", "MainWidth"},
    {"Origins", "MainHeight"},
    {"Origins", "Maximized"},
    {"ClientOrigins", "ReturnToPosition"},
    {"ClientOrigins", "FirmendatenX"},
    {"ClientOrigins", "FirmendatenY"},
    {"ClientOrigins", "KundenX"},
    {"ClientOrigins", "KundenY"},
    {"ClientOrigins", "AnlagenX"},
    {"ClientOrigins", "AnlagenY"},
    {"ClientOrigins", "WartungenX"},
    {"ClientOrigins", "WartungenY"},
    {"ClientOrigins", "SucheX"},
    {"ClientOrigins", "SucheY"},
    {"ClientOrigins", "EinstellungenX"},
    {"ClientOrigins", "EinstellungenY"},
    {"ClientOrigins", "RechnungenX"},
    {"ClientOrigins", "RechnungenY"},
    {"ClientOrigins", "StammX"},
    {"ClientOrigins", "StammY"},
    {"ClientOrigins", "ExportX"},
    {"ClientOrigins", "ExportY"},
    {"ClientOrigins", "DatensperrungX"},
    {"ClientOrigins", "DatensperrungY"},
    {"Network", "ServerIP"},
    {"Network", "ServerPort"},
    {"Screenshots", "MDIClient"},
}};

// Makes lookups ignore case: Network and ServerIP give network/serverip. Filling and reading the
// map must both use this function.
QString updateToolKey(const QString& section, const QString& key) {
    return (section + QLatin1Char('/') + key).toLower();
}

} // namespace

QString FileVersionText() {
    return QStringLiteral(K4_PROGRAM_VERSION);
}

QString FileVersionComment() {
    return QStringLiteral(K4_BUILD_DATE);
}

QString ConfigurationPath() {
    return k4::sys::programPath(QStringLiteral("daten/Klarion4.ini"));
}

// Each field is overwritten, so changes not yet saved are lost when an object is loaded again.
void TConfiguration::Load() {
    ProgramVersion = FileVersionText();
    VersionComment = FileVersionComment();
    const k4::sys::IniFile ini = loadedFile();
    // A hand-edited "Key = Value" holds the value without the blanks around it.
    for (const Entry& entry : kEntries)
        this->*entry.field =
            ini.value(QString::fromLatin1(entry.section), QString::fromLatin1(entry.key)).trimmed();
}

// Reads the file again before writing, so that lines outside kEntries survive. For the keys in the
// table this object wins, even over a value another writer stored since Load; an object that was
// never loaded would blank them.
bool TConfiguration::Save() const {
    k4::sys::IniFile ini = loadedFile();
    for (const Entry& entry : kEntries)
        ini.setValue(QString::fromLatin1(entry.section), QString::fromLatin1(entry.key), this->*entry.field);
    return ini.save();
}

QString ConfigurationNotWrittenText() {
    return QStringLiteral("Die Konfigurationsdatei \"") + ConfigurationPath() +
           QStringLiteral("\" kann nicht geschrieben werden.");
}

// notKept goes into the middle of the German text and gets its full stop there, so pass a phrase
// without one.
bool SaveConfiguration(const TConfiguration& configuration, const QString& notKept) {
    if (configuration.Save())
        return true;
    ShowDialog(QStringLiteral("Konfiguration nicht gespeichert"),
               ConfigurationNotWrittenText() + QStringLiteral("\n\nNicht gespeichert: ") + notKept +
                   QStringLiteral(".\n\nBitte prüfen Sie die Schreibrechte des Ordners \"daten\" oder "
                                  "wenden Sie sich an Ihren Administrator."),
               kOkButton);
    return false;
}

// Each rule changes only its own field, so the order of the rules has no effect.
void RepairCoordinates(TConfiguration& configuration) {
    apply(configuration, kReturnToPositionRule);
    for (const CoordinateRule& rule : kCoordinateRules)
        apply(configuration, rule);
}

// Load must come first, since the save writes every key of the table and not just the repaired
// ones. A failed save is not reported, and the repaired object is gone on return.
void TestCoordinates() {
    TConfiguration configuration;
    configuration.Load();
    RepairCoordinates(configuration);
    configuration.Save();
}

// Loads the file again instead of sharing an object with TestCoordinates, so whichever runs second
// builds on what the first one saved.
void TestData() {
    TConfiguration configuration;
    configuration.Load();
    for (const SwitchRule& rule : kDataRules)
        apply(configuration, rule);
    configuration.Save();
}

void UpdateConfiguration::Load() {
    ProgramVersion = FileVersionText();
    VersionComment = FileVersionComment();
    const k4::sys::IniFile ini = loadedFile();
    m_values.clear();
    // The table states its size of 40: with fewer rows the rest would be null pairs and end up
    // here as an entry under a bare slash.
    for (const auto& [section, key] : kUpdateToolKeys) {
        const QString s = QString::fromLatin1(section), k = QString::fromLatin1(key);
        m_values.insert(updateToolKey(s, k), ini.value(s, k).trimmed());
    }
    // Taken from the map, not the file, so these lines have to follow the loop.
    ServerIP = value(QStringLiteral("Network"), QStringLiteral("ServerIP"));
    ServerPort = value(QStringLiteral("Network"), QStringLiteral("ServerPort"));
}

// A key outside kUpdateToolKeys gives the same empty text as a key the file lacks.
QString UpdateConfiguration::value(const QString& section, const QString& key) const {
    return m_values.value(updateToolKey(section, key));
}

} // namespace k4::core
