#pragma once

// What the import window shows of its progress: the panel states with their
// headline, instructions, kind and button changes, the colour of a record's
// status and the colour levels of the progress bar. Data only; the window
// applies them.

#include <QColor>
#include <QString>

#include <optional>

namespace k4::exchange {

// The panel's kind: the headline colour, the icon and whether it blinks.
enum class InfoKind { Question, Information, Warning };

// A button change of a panel state; nothing keeps the button as it is.
struct InfoButtons {
    std::optional<bool> startEnabled;
    std::optional<bool> fileEnabled;
    std::optional<bool> closeEnabled;
    std::optional<bool> suspendVisible;
    std::optional<bool> resumeVisible;
};

struct InfoPanel {
    QString headline;
    QString line1;
    QString line2;
    InfoKind kind = InfoKind::Question;
    QColor textColour;
    InfoButtons buttons;
    bool stored = false;        // 0 to 6: remembered as the window's state
    bool progressToEnd = false; // the progress bar to its maximum
};

// The states 0 to 7, 9 and 10; state 8 shows the stored state anew.
inline constexpr int kInfoResume = 8;
const InfoPanel& ImportInfoState(int state);

// The colour of a record's status text by its last character: "!" red, "."
// green, ">" blue, any other maroon.
QColor ImportStatusColour(const QString& status);

// The gradient of the progress bar at a position of its maximum: red from the
// start, orange from 30 %, yellow from 60 %, lime when complete.
struct ProgressColours {
    QColor from;
    QColor to;
};
ProgressColours ImportProgressColours(int position, int maximum);

// The record status texts.
namespace status {
inline const QString kWaitValidation = QStringLiteral("wartet auf Validierung >");
inline const QString kWaitImport = QStringLiteral("wartet auf Import >");
inline const QString kValidating = QStringLiteral("wird validiert");
inline const QString kInvalid = QStringLiteral("nicht valide!");
inline const QString kUnsupported = QStringLiteral("nicht unterstützt!");
inline const QString kPrepared = QStringLiteral("vorbereitet >");
inline const QString kRefused = QStringLiteral("Import verweigert!");
inline const QString kImported = QStringLiteral("importiert.");
inline const QString kDiscarded = QStringLiteral("verworfen!");
inline const QString kNotReached = QStringLiteral("nicht erreicht!"); // the import ended before it
} // namespace status

} // namespace k4::exchange
