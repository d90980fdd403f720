/*
 * Holds the texts, colours and button changes of the import window as constant tables and answers
 * three lookups on them: a panel by state number, a text colour by the last character of a status,
 * and a gradient by the share of work done. Nothing here changes between calls, so the lookups may
 * come in any order. The window asks for a panel when it changes state and for the colours when it
 * writes a row's status or moves the bar.
 */
#include "ImportStatusDisplay.h"

#include <array>
#include <stdexcept>

namespace k4::exchange {

namespace {

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kRed(0xff, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xff);

const QString kWait = QStringLiteral("Warte ...");
// Used by the idle state 0 and the finished state 6 alike, so a new wording shows in both.
const QString kChooseLine1 =
    QStringLiteral("Bitte wählen Sie eine Import-Datei durch klick auf [Import-Datei wählen].");
// One sentence broken in the middle of a word: this line and the next must be changed together.
// States 1 and 5 show them.
const QString kInterruptLine1 =
    QStringLiteral("Sie können diesen Vorgang jederzeit durch klick auf [Anhalten] unterbre-");
const QString kInterruptLine2 =
    QStringLiteral("chen um eine andere Import-Datei zu wählen oder den Dialog zu verlassen!");

// Indexed by state; state 8 has no panel of its own.
const std::array<InfoPanel, 11> kStates = {{
    {kWait,
     kChooseLine1,
     QStringLiteral("Oder klicken Sie auf [Schließen], um den Import-Dialog jetzt zu beenden!"),
     InfoKind::Question,
     kGreen,
     {false, true, std::nullopt, false, false},
     true,
     false},
    {QStringLiteral("Analysiere die Import-Datei ..."),
     kInterruptLine1,
     kInterruptLine2,
     InfoKind::Information,
     kBlack,
     {false, false, false, std::nullopt, std::nullopt},
     true,
     false},
    {QStringLiteral("Validiere die Import-Sätze ..."),
     QStringLiteral("Dieser Vorgang kann nicht unterbrochen werden. Warten Sie, bis dieser"),
     QStringLiteral("Vorgang vollständig abgeschlossen wurde!"),
     InfoKind::Information,
     kMaroon,
     {false, false, false, false, false},
     true,
     false},
    {kWait,
     QStringLiteral("Es konnten keine unterstützte Transfersätze gefunden werden."),
     QStringLiteral("Wählen Sie eine andere Import-Datei oder beenden Sie den Import-Dialog!"),
     InfoKind::Warning,
     kRed,
     {false, true, true, false, false},
     true,
     false},
    {kWait,
     QStringLiteral("Es wurde mindestens ein importierbarer Transfersatz gefunden."),
     QStringLiteral("Klicken Sie auf [Starten] um den Import-Vorgang zu starten!"),
     InfoKind::Question,
     kGreen,
     {true, true, true, false, std::nullopt},
     true,
     false},
    {QStringLiteral("Transfersätze werden importier ..."),
     kInterruptLine1,
     kInterruptLine2,
     InfoKind::Information,
     kBlack,
     {false, false, false, std::nullopt, std::nullopt},
     true,
     false},
    {QStringLiteral("Der Vorgang wurde beendet!"),
     kChooseLine1,
     QStringLiteral("Oder klicken Sie auf [Schließen] um den Import-Dialog jetzt zu beenden!"),
     InfoKind::Question,
     kGreen,
     {std::nullopt, true, true, std::nullopt, std::nullopt},
     true,
     true},
    {QStringLiteral("Der Vorgang wurde angehalten!"),
     QStringLiteral("Klicken Sie auf [Fortsetzen] um den Vorgang fortzusetzen oder wählen Sie"),
     QStringLiteral("eine andere Import-Datei. Ein Klick auf [Schließen] beendet den Dialog!"),
     InfoKind::Warning,
     kBlack,
     {std::nullopt, true, true, false, true},
     false,
     false},
    {},
    {QStringLiteral("Der Vorgang wird abgeschlossen ..."),
     QStringLiteral("Bitte warten Sie ..."),
     QString(),
     InfoKind::Information,
     kRed,
     {false, false, false, std::nullopt, std::nullopt},
     false,
     false},
    {QStringLiteral("Setze Datenbank zurück ..."),
     QStringLiteral("Der aktuelle Importvorgang wird rückgängig gemacht und die Datenbank"),
     QStringLiteral("wird auf ihren ürsprünglichen Stand zurückgesetzt ..."),
     InfoKind::Warning,
     kRed,
     {false, false, false, std::nullopt, std::nullopt},
     false,
     false},
}};

// The levels must stay in ascending order of fromPercent, because ImportProgressColours takes the
// last one that fits.
struct ProgressLevel {
    int fromPercent;
    QColor from;
    QColor to;
};

// The levels' colours; the second of each pair is the light end of the gradient.
const std::array<ProgressLevel, 4> kProgressLevels = {{
    {0, QColor(0xff, 0x00, 0x00), QColor(0xff, 0xca, 0xca)},
    {30, QColor(0xff, 0xa9, 0x53), QColor(0xff, 0xd2, 0xa8)},
    {60, QColor(0xff, 0xff, 0x00), QColor(0xff, 0xff, 0xca)},
    {100, QColor(0x00, 0xff, 0x00), QColor(0xe1, 0xff, 0xe1)},
}};

} // namespace

// The table index is the state number. State 8 has an empty entry that keeps 9 and 10 at their own
// index; asking for it throws like a number outside 0 to 10.
const InfoPanel& ImportInfoState(int state) {
    if (state < 0 || state >= static_cast<int>(kStates.size()) || state == kInfoResume)
        throw std::out_of_range("no panel state " + std::to_string(state));
    return kStates[static_cast<std::size_t>(state)];
}

// A changed ending of a status text changes its colour too: "importiert." is green, "wartet auf
// Import >" blue. "wird validiert" has no such mark and falls through to maroon, as does an empty
// text.
QColor ImportStatusColour(const QString& status) {
    if (status.endsWith(QLatin1Char('!')))
        return kRed;
    if (status.endsWith(QLatin1Char('.')))
        return kGreen;
    if (status.endsWith(QLatin1Char('>')))
        return kBlue;
    return kMaroon;
}

ProgressColours ImportProgressColours(int position, int maximum) {
    // 100LL makes the product 64 bits wide, so a large position cannot overflow. The division cuts
    // off: 199 of 200 gives 99 and stays yellow. A maximum of 0 counts as 0 percent.
    const int percent = maximum > 0 ? static_cast<int>(100LL * position / maximum) : 0;
    // The first level is the default, so a negative percentage also gets red. For 50 percent the
    // levels 0 and 30 match and 60 does not, which leaves orange.
    const ProgressLevel* level = &kProgressLevels.front();
    for (const ProgressLevel& candidate : kProgressLevels)
        if (percent >= candidate.fromPercent)
            level = &candidate;
    return {level->from, level->to};
}

} // namespace k4::exchange
