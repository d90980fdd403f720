/*
 * Drives the database update window from start to exit. StartProgram opens it, FormActivate
 * connects and compares the stored version with the target, and a button then starts the migration
 * run or the association check. Both begin with beginRun, which reads the version and writes the
 * header. Writing a line also processes pending events, so clicks and close requests can arrive in
 * the middle of a run; m_running makes the handlers and closeEvent turn them away. The connection
 * and UpdateTargetVersion are set in FormActivate, so a run needs that call first.
 */
#include "uFormUpdate.h"

#include "AssociationRepair.h"
#include "MigrationSteps.h"
#include "UpdateStore.h"

#include "core/uConfig.h"
#include "core/uFormDialog.h"
#include "core/uFormSplashScreen.h"
#include "core/uMisc.h"
#include "core/uMutex.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/Codec.h"
#include "platform/ui/HintTiming.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/WindowSize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace k4::dbupdate {

using k4::core::ShowDialog;
using k4::sys::DialogButton;

namespace {

const QColor kBackground(180, 186, 197); // 12958644 of the original palette
constexpr int kHintDelayMs = 100;
constexpr int kHintHideMs = 6000;
constexpr int kStartPauseMs = 400;
const QString kLogFile = QStringLiteral("daten/UpdateOut.txt");
const QString kRule = QString(60, QLatin1Char('-'));
// From ZunksDBInfo on, these two texts stand in for the stored values and take part in
// comparisons: a database without a version counts as one whose version differs from the target.
const QString kNoVersion = QStringLiteral("[ - KEINE VERSIONSNUMMER - ]");
const QString kNoDate = QStringLiteral("[ - KEIN VERSIONSDATUM - ]");

QString dateText(const QDateTime& moment) {
    return moment.date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Serves for clock times and for durations: writeEndLines adds the elapsed seconds to midnight, so
// 75 seconds come out as 00:01:15.
QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Used for failures; questions and notices go through ShowDialog instead.
void messageBox(const QString& text) {
    k4::sys::services().messageBox(
        {QString::fromUtf8(kApplicationTitle), text, k4::sys::MessageIcon::Critical});
}

// Database errors go to the debug log with their code and statement.
void logError(const std::exception& error) {
    // The cast goes by the actual type of the exception. A StepError is not a DbError, so it
    // leaves no entry here and is reported by the caller alone.
    if (const auto* database = dynamic_cast<const k4::db::DbError*>(&error))
        k4::db::logDbError(*database);
}

// The failure's German text: a refused statement or unreadable file as the
// step says it, a database error with the server's message.
QString failureText(const std::exception& error) {
    // This also catches StatementRefused, which derives from StepError. The text keeps its line
    // breaks, and runStep splits it at them.
    if (const auto* step = dynamic_cast<const StepError*>(&error))
        return step->message();
    // simplified() folds line breaks and runs of blanks into single blanks, so a server message of
    // several lines takes up one line in the report.
    if (const auto* database = dynamic_cast<const k4::db::DbError*>(&error))
        return QStringLiteral("Datenbankfehler: ") + database->message().simplified();
    return QString::fromLocal8Bit(error.what());
}

// The buttons' states, to be given back after a run.
struct ButtonStates {
    // The states are taken at construction, so the object has to exist before disableAll() runs;
    // built later, it would record the buttons as disabled and restore() would leave them that
    // way.
    explicit ButtonStates(const std::initializer_list<QPushButton*> buttons) {
        for (QPushButton* button : buttons)
            states.emplace_back(button, button->isEnabled());
    }
    void disableAll() const {
        for (const auto& [button, enabled] : states)
            button->setEnabled(false);
    }
    void restore() const {
        // A button that was disabled before the run is disabled again. After an association check
        // on an up-to-date database, for example, agbSchliessen comes back enabled while
        // agbFortfahren stays off.
        for (const auto& [button, enabled] : states)
            button->setEnabled(enabled);
    }
    std::vector<std::pair<QPushButton*, bool>> states;
};

} // namespace

// The connection is not opened here but in FormActivate, when the window is already on the screen.
// FormCreate chooses the database account beforehand.
TfrmUpdate::TfrmUpdate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    buildControls();
    FormCreate();
}

TfrmUpdate::~TfrmUpdate() {
    // When StartProgram gives up, this call closes the connection. After a normal close,
    // closeEvent has done so already, and FormClose finds m_dbUpdate empty and returns.
    FormClose();
}

// Widgets created here without a parent get one through the layouts: once a layout is installed on
// the window, directly or nested, its widgets become children of the window or the frame and Qt
// deletes them with it. The widget members are therefore plain pointers that own nothing.
void TfrmUpdate::buildControls() {
    setWindowTitle(QStringLiteral("Klarion 4.0  |  Aktualisierung der Datenbank"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgEinstellungen"));
    picture->setFixedSize(33, 33);
    // The settings picture of the installation, else the platform's own.
    QPixmap settings(k4::sys::programPath(QStringLiteral("daten/img/einstellungen.png")));
    if (settings.isNull())
        settings = style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(33, 33);
    picture->setPixmap(settings.scaled(33, 33, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setToolTip(QStringLiteral("Einstellungen"));
    heading->addWidget(picture);
    heading->addWidget(k4::ui::boldHeadline(QStringLiteral("Datenbank-Update"), this, 6));
    heading->addStretch();
    layout->addLayout(heading);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* explanation = new QVBoxLayout(frame);
    const struct {
        const char* text;
        bool bold;
    } lines[] = {
        {"Die Datenbank und einige Konfigurationseinstellungen werden nun aktualisiert.", false},
        {"Ihre bereits eingegebenen/importierten Daten sind hierdurch nicht betroffen und bleiben "
         "vollständig "
         "erhalten.",
         true},
        {"Es empfiehlt sich trotzdem, vor jedem Update der Datenbank ein Backup zu machen.", true},
        {"Dieser Vorgang kann einige Minuten dauern, muss aber nur bei einem Update einer Klarion "
         "4.0-Version "
         "durchgeführt werden.",
         false},
    };
    for (const auto& line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line.text));
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(line.bold);
        label->setFont(font);
        explanation->addWidget(label);
    }
    layout->addWidget(frame);

    layout->addWidget(new QLabel(QStringLiteral("Details:")));
    memUpdate = new QPlainTextEdit;
    memUpdate->setObjectName(QStringLiteral("memUpdate"));
    memUpdate->setReadOnly(true);
    memUpdate->setLineWrapMode(QPlainTextEdit::NoWrap);
    memUpdate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memUpdate->setFont(QFont(QStringLiteral("Lucida Console")));
    // Kept with the memo, never shown as a hint.
    memUpdate->setStatusTip(
        QStringLiteral("Diese Daten sind zusätzlich in der Datei 'UpdateOut.txt' gespeichert"));
    layout->addWidget(memUpdate, 1);

    layout->addWidget(new QLabel(QStringLiteral("Fortschritt:")));
    aprFortschritt = new QProgressBar;
    aprFortschritt->setObjectName(QStringLiteral("aprFortschritt"));
    aprFortschritt->setRange(0, 100);
    aprFortschritt->setValue(0);
    QPalette bar = aprFortschritt->palette();
    bar.setColor(QPalette::Highlight, QColor(128, 0, 0));
    aprFortschritt->setPalette(bar);
    layout->addWidget(aprFortschritt);

    auto* buttons = new QHBoxLayout;
    agbVerbaende = k4::ui::namedButton(QStringLiteral("agbVerbaende"), QStringLiteral("&Verbände"),
                                       QStringLiteral("Verbände prüfen"));
    agbAbbrechen = k4::ui::namedButton(QStringLiteral("agbAbbrechen"), QStringLiteral("&Abbrechen"),
                                       QStringLiteral("Datenbankupdate abbrechen"));
    agbFortfahren = k4::ui::namedButton(QStringLiteral("agbFortfahren"), QStringLiteral("&Fortfahren"),
                                        QStringLiteral("Mit Datenbankupdate forfahren"));
    agbSchliessen = k4::ui::namedButton(QStringLiteral("agbSchliessen"), QStringLiteral("&Schließen"),
                                        QStringLiteral("Dieses Fenster schließen"));
    buttons->addWidget(agbVerbaende);
    buttons->addStretch();
    for (QPushButton* button : {agbAbbrechen, agbFortfahren, agbSchliessen})
        buttons->addWidget(button);
    // Without a duration of its own, Qt derives the display time of a hint from the length of its
    // text; these stay for six seconds.
    for (QPushButton* button : {agbVerbaende, agbAbbrechen, agbFortfahren, agbSchliessen})
        button->setToolTipDuration(kHintHideMs);
    layout->addLayout(buttons);

    // What the user may do depends on the stored version, which is not known yet; FormActivate
    // sets the final states.
    agbVerbaende->setEnabled(false);
    agbSchliessen->setEnabled(false);
    connect(agbAbbrechen, &QPushButton::clicked, this, &TfrmUpdate::agbAbbrechenClick);
    connect(agbSchliessen, &QPushButton::clicked, this, &TfrmUpdate::agbAbbrechenClick);
    connect(agbFortfahren, &QPushButton::clicked, this, &TfrmUpdate::agbFortfahrenClick);
    connect(agbVerbaende, &QPushButton::clicked, this, &TfrmUpdate::agbVerbaendeClick);
    k4::ui::fixSizeAtLeast(*this, QSize(661, 433));
}

// The tool works as the database administrator; its dialogs say whose they are.
void TfrmUpdate::FormCreate() {
    k4::core::SetDatabaseAccount(k4::core::DatabaseAccount::Administrator);
    k4::core::SetDialogCaptionPrefix(QStringLiteral("Klarion 4.0 Datenbank-Update  |  "));
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, kBackground);
    QToolTip::setPalette(hints);
    // QApplication takes ownership of the new style and deletes the one it replaces. The cast
    // keeps another window in the same process from installing the style a second time.
    if (!dynamic_cast<k4::ui::HintTimingStyle*>(QApplication::style()))
        QApplication::setStyle(new k4::ui::HintTimingStyle(kHintDelayMs));
}

bool TfrmUpdate::FormActivate() {
    // The window is painted before the connection is opened: connecting blocks this thread, and no
    // paint event would be handled in the meantime.
    show();
    repaint();
    QApplication::processEvents();

    bool endRequested = false;
    QString version, date;
    try {
        m_dbUpdate = std::make_unique<k4::db::Connection>();
        m_dbUpdate->connect(k4::core::DatabaseConnectParams());
        if (k4::core::ImportExportRunning(*m_dbUpdate)) {
            const int answer = ShowDialog(
                QStringLiteral("Datenbank blockiert"),
                QStringLiteral(
                    "Es findet gerade ein Import- oder Exportvorgang statt. Wenn Sie sicher sind, dass "
                    "dies nicht der Fall ist, dann können Sie die Datenbank manuell entsperren."),
                DialogButton{true, QStringLiteral("DB &entsperren"),
                             QStringLiteral("Datenbank jetzt entsperren")},
                DialogButton{true, QStringLiteral("DB &nicht entsperren"),
                             QStringLiteral("Datenbank nicht entsperren")});
            // Any answer but the first button ends the program. The method still goes on to read
            // the version and fill the window, and reports the decision through its return value
            // at the very end.
            if (answer == k4::sys::kDialogFirst)
                ReleaseImportLock(*m_dbUpdate);
            else
                endRequested = true;
        }
        // Set before any comparison: the branch below and UpdateDB both measure the stored version
        // against this member, which is empty until now.
        UpdateTargetVersion = QString::fromLatin1(kUpdateTargetVersion);
        ZunksDBInfo(version, date);
    } catch (const std::exception& error) {
        // Whatever failed in the block, the window is left with nothing to do but close. Returning
        // false makes StartProgram drop it, and its destructor releases a connection that was
        // already made.
        logError(error);
        for (QPushButton* button : {agbVerbaende, agbAbbrechen, agbFortfahren})
            button->setEnabled(false);
        agbSchliessen->setEnabled(true);
        messageBox(QStringLiteral("Die Datenbank konnte nicht gelesen werden (Datenbankfehler).\n"
                                  "Das Update-Programm wird beendet."));
        return false;
    }

    const QString found = QStringLiteral("  Version \"") + version + QStringLiteral("\" vom ") + date +
                          QStringLiteral(" gefunden.");
    // The texts are compared for equality, not for order, so a database newer than the target also
    // lands here and is offered the update. Whether there is a way from its version to the target
    // is settled in UpdateDB.
    if (version != UpdateTargetVersion) {
        agbAbbrechen->setEnabled(true);
        agbFortfahren->setEnabled(true);
        agbSchliessen->setEnabled(false);
        ZunksOutput(found);
        ZunksOutput(QStringLiteral("  Ein Update auf Version \"") + UpdateTargetVersion +
                    QStringLiteral("\" ist erforderlich."));
    } else {
        agbAbbrechen->setEnabled(false);
        agbFortfahren->setEnabled(false);
        agbSchliessen->setEnabled(true);
        agbVerbaende->setEnabled(true);
        // A full bar stands for a finished update; with the range from buildControls the value
        // goes to 100.
        aprFortschritt->setValue(aprFortschritt->maximum());
        ZunksOutput(found);
        ZunksOutput(QStringLiteral("  Kein Update erforderlich."));
        ZunksOutput(QStringLiteral("  Die Datenbank ist auf dem aktuellen Stand."));
    }
    ZunksOutput(QStringLiteral(" "));
    return !endRequested;
}

void TfrmUpdate::FormClose() {
    if (!m_dbUpdate)
        return;
    // The destructor calls this method, and an exception leaving a destructor would end the
    // program, so a failed disconnect is logged and goes no further. The pointer is reset in
    // either case, which makes a repeated call harmless and lets the button handlers return early.
    try {
        if (m_dbUpdate->isConnected())
            m_dbUpdate->disconnect();
    } catch (const k4::db::DbError& error) {
        k4::db::logDbError(error);
    }
    m_dbUpdate.reset();
}

// The window stays while a run uses the connection.
void TfrmUpdate::closeEvent(QCloseEvent* event) {
    // Events are processed while a run writes its lines, so a close request can arrive between two
    // migration parts. Accepting it would destroy the connection that the run still uses.
    if (m_running) {
        event->ignore();
        return;
    }
    // The connection is released first; quit() then ends the event loop started in ProgramEntry.
    FormClose();
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

void TfrmUpdate::agbAbbrechenClick() {
    // close() leads through closeEvent, so the check for a running update and the disconnect apply
    // to this button as well as to the window's own close box.
    close();
}

void TfrmUpdate::agbFortfahrenClick() {
    if (!m_dbUpdate || m_running)
        return;
    // Recorded before the buttons are switched off, since both early exits below and a run that
    // never began have to give back exactly these states.
    const ButtonStates before{agbVerbaende, agbAbbrechen, agbFortfahren, agbSchliessen};
    before.disableAll();
    // Nobody else may work in the database while its structure changes.
    int others = 0;
    try {
        others = OtherAttachmentCount(*m_dbUpdate);
    } catch (const k4::db::DbError& error) {
        k4::db::logDbError(error);
        before.restore();
        messageBox(QStringLiteral("Die Verbindungen zur Datenbank konnten nicht gezählt werden "
                                  "(Datenbankfehler). Das Update wurde nicht gestartet."));
        return;
    }
    // The buttons are restored before the dialog, so the user can end the other programs and click
    // again without restarting the tool. Each click counts afresh.
    if (others > 0) {
        before.restore();
        ShowDialog(
            QStringLiteral("Datenbank in Benutzung"),
            QStringLiteral("Die Datenbank wird noch von %1 weiteren Verbindung(en) benutzt. Bitte beenden "
                           "Sie Klarion 4.0 an allen Arbeitsplätzen und klicken Sie dann erneut auf "
                           "\"Fortfahren\".")
                .arg(others),
            k4::core::kOkButton);
        return;
    }
    // Set around the whole run, because the output lines in UpdateDB let other events through.
    m_running = true;
    UpdateDB();
    m_running = false;
    // beginRun failed and no step was tried, so the user gets the former button states back and
    // may start another attempt.
    if (!m_runBegun) {
        before.restore();
        return;
    }
    // After a run that began, successful or not, agbAbbrechen and agbFortfahren stay disabled.
    // Another migration attempt needs a new start of the tool, which then reads afresh how far the
    // database has come.
    agbSchliessen->setEnabled(true);
    agbVerbaende->setEnabled(true);
}

bool TfrmUpdate::beginRun(const QString& runTitle, QString& version) {
    QString date;
    k4::core::TUpdateConfiguration configuration;
    // Both reads come before the first output line, so a failed read leaves no half header in the
    // memo or the log file. The version goes back to the caller through the reference.
    try {
        configuration.Load();
        ZunksDBInfo(version, date);
    } catch (const std::exception& error) {
        logError(error);
        messageBox(QStringLiteral("Die Version der Datenbank konnte nicht gelesen werden (Datenbankfehler).\n"
                                  "Es wurde nichts geändert."));
        return false;
    }
    const QDateTime now = k4::sys::services().now();
    // The padding lines up the colons of the labels, and the empty strings become blank lines.
    // runTitle brings its own colon and trailing blank, so the date follows directly.
    const QString header[] = {
        kRule,
        runTitle + dateText(now) + QStringLiteral(" (") + timeText(now.time()) + QLatin1Char(')'),
        kRule,
        QString(),
        QStringLiteral("       Vorhandene Datenbank-Version: ") + version,
        QStringLiteral("                                vom: ") + date,
        QString(),
        QStringLiteral("Vorhandene Klarion4DBUpdate-Version: ") + configuration.ProgramVersion,
        QStringLiteral("                                vom: ") + (configuration.VersionComment.isEmpty()
                                                                       ? QStringLiteral("Kein Datum")
                                                                       : configuration.VersionComment),
        QString(),
        QStringLiteral("        Vorhandene Firebird-Version: ") + k4::core::ServerVersionText(),
        QString(),
    };
    for (const QString& line : header)
        ZunksExtendedOutput(line);
    return true;
}

bool TfrmUpdate::UpdateDB() {
    // Cleared first, so that a run that ends in beginRun cannot be mistaken by agbFortfahrenClick
    // for an earlier one that got further.
    m_runBegun = false;
    QString version;
    const QDateTime start = k4::sys::services().now();
    if (!beginRun(QStringLiteral("Updateversuch vom: "), version))
        return false;
    m_runBegun = true;

    // Without a maximum there is no known way from this version to the target. The bar then keeps
    // its former range, and the run fails below unless the database is already at the target.
    const std::optional<int> maximum = ProgressMaximum(version);
    if (maximum)
        aprFortschritt->setMaximum(*maximum);
    aprFortschritt->setValue(0);
    bool success = true;
    if (!maximum && version != UpdateTargetVersion) {
        ZunksExtendedOutput(QStringLiteral("  Für die Datenbank-Version \"") + version +
                            QStringLiteral("\" ist kein Update vorgesehen."));
        success = false;
    }
    const auto& steps = MigrationSteps();
    // One forward pass is enough because runStep replaces version with the text it reads back.
    // With steps A -> B and B -> C and a database at A, the first step leaves "B" in version and
    // the next entry matches. The table therefore has to list a step before the one that continues
    // from it. The first failure ends the loop.
    for (std::size_t i = 0; i < steps.size() && success; ++i) {
        if (version == steps[i].from)
            success = runStep(i, version);
    }
    // Fills the bar after a failure too, when the remaining parts have not advanced it.
    aprFortschritt->setValue(aprFortschritt->maximum());
    writeEndLines(success, start);
    return success;
}

// Runs one step and reports whether it succeeded; exceptions derived from std::exception are
// turned into output lines, a message box and false. On success currentVersion holds the version
// read back from the database, which UpdateDB uses to find the next step.
bool TfrmUpdate::runStep(std::size_t index, QString& currentVersion) {
    const MigrationStep& step = MigrationSteps()[index];
    // Called once for each part and once for the step as a whole, so a step with three parts moves
    // the bar by four.
    const auto advance = [this] { aprFortschritt->setValue(aprFortschritt->value() + 1); };
    bool success = true;
    ZunksExtendedOutput(QString());
    ZunksExtendedOutput(QStringLiteral("  ") + step.from + QStringLiteral(" -> ") + step.to +
                        QStringLiteral("..."));
    try {
        for (const MigrationPart& part : step.parts) {
            RunMigrationPart(part, *m_dbUpdate, [this](const QString& line) { ZunksExtendedOutput(line); });
            advance();
        }
        // The version is written after the last part. If a part fails, the database keeps the old
        // version, and the next run enters this step again at its first part, repeating those that
        // had already gone through.
        ZunksUpdateDBVersion(step.to, step.date);
        QString date;
        // Reading the version back proves that it was really stored. Without this check the chain
        // would go on from a version the database does not have, and the next start would repeat
        // the step.
        ZunksDBInfo(currentVersion, date);
        if (currentVersion != step.to)
            throw StepError(QStringLiteral("Die neue Version wurde nicht gespeichert (gelesen: \"") +
                            currentVersion + QStringLiteral("\")."));
        ZunksExtendedOutput(QStringLiteral("  Update erfolgreich."));
    } catch (const std::exception& error) {
        logError(error);
        const QString message = failureText(error);
        ZunksExtendedOutput(QStringLiteral("  Update fehlgeschlagen!"));
        // Both prefixes are five characters wide, so further lines stand under the first: "A\nB"
        // becomes "  -> A" and "     B".
        const QStringList lines = message.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            ZunksExtendedOutput((i == 0 ? QStringLiteral("  -> ") : QStringLiteral("     ")) + lines[i]);
        messageBox(QStringLiteral("Fehler beim Update von ") + step.from + QStringLiteral(" -> ") + step.to +
                   QStringLiteral(".\n") + message);
        success = false;
    }
    advance();
    return success;
}

void TfrmUpdate::writeEndLines(bool success, const QDateTime& start) {
    ZunksExtendedOutput(QString());
    ZunksExtendedOutput(kRule);
    if (success) {
        ZunksExtendedOutput(QStringLiteral("Der Updatevorgang ist fehlerfrei abgeschlossen."));
        // If the clock was set back during the run the difference is negative; it is then shown as
        // zero.
        const qint64 seconds = std::max<qint64>(0, start.secsTo(k4::sys::services().now()));
        // The remainder keeps the value within one day, as QTime requires: 3725 seconds give
        // 01:02:05, while 90000 seconds, a day and an hour, give 01:00:00.
        ZunksExtendedOutput(QStringLiteral("Benötigte Zeit: ") +
                            timeText(QTime(0, 0).addSecs(static_cast<int>(seconds % 86400))));
    } else {
        ZunksExtendedOutput(QStringLiteral("Der Updatevorgang musste wegen Fehlern abgebrochen werden."));
    }
    ZunksExtendedOutput(kRule);
    ZunksExtendedOutput(QString());
    ZunksExtendedOutput(QString());
}

void TfrmUpdate::ZunksUpdateDBVersion(const QString& version, const QString& date) {
    ZunksExtendedOutput(QStringLiteral("    Setzen von Versionsnummer und -datum..."));
    // A refusal arrives as a StepError and is handled in runStep like the failure of a migration
    // part.
    WriteDatabaseVersion(*m_dbUpdate, version, date);
}

void TfrmUpdate::agbVerbaendeClick() {
    if (!m_dbUpdate || m_running)
        return;
    setCursor(Qt::WaitCursor);
    QApplication::processEvents();
    const ButtonStates before{agbVerbaende, agbAbbrechen, agbFortfahren, agbSchliessen};
    before.disableAll();
    // Keeps the window and its connection in place while the check writes its lines and its
    // dialogs are open.
    m_running = true;
    QString version;
    // There is no else branch: beginRun has already shown its own message, and the clean-up at the
    // end runs in either case.
    if (beginRun(QStringLiteral("Verbandscheck vom: "), version)) {
        try {
            ZunksExtendedOutput(QStringLiteral("    Ermittlung \"defekter\" Verbände..."));
            const std::vector<DefectiveChamber> chambers = DefectiveAssociations(*m_dbUpdate);
            // The search is the slow part; the normal pointer returns before a dialog asks for an
            // answer.
            unsetCursor();
            const QString count = QString::number(chambers.size());
            ZunksExtendedOutput(QStringLiteral("    ...fertig! (") + count +
                                QStringLiteral(" Einträge gefunden.)"));
            if (chambers.empty()) {
                ShowDialog(QStringLiteral("Keine defekten Verbandseinträge"),
                           QStringLiteral("Es konnten keine inkorrekten Verbandseinträge gefunden werden."),
                           k4::core::kOkButton);
            } else if (ShowDialog(
                           QStringLiteral("Defekte Verbandseinträge"),
                           QStringLiteral("Es sind bei ") + count +
                               QStringLiteral(" Vorklärungen inkorrekte Verbandseinträge gefunden worden.\n"
                                              "Sollen diese korrigiert werden?"),
                           DialogButton{true, QStringLiteral("&Ja"),
                                        QStringLiteral("Verbände korrigieren (empfohlen)")},
                           DialogButton{true, QStringLiteral("&Nein"),
                                        QStringLiteral("Verbände nicht korrigieren")}) ==
                       k4::sys::kDialogFirst) {
                setCursor(Qt::WaitCursor);
                QApplication::processEvents();
                ZunksExtendedOutput(QStringLiteral("    Fixen \"defekter\" Verbände..."));
                for (const DefectiveChamber& chamber : chambers) {
                    // The association comes first and the state second, the reverse of their order
                    // in DefectiveChamber. When no replacement is found the chamber is left as it
                    // is.
                    if (const auto replacement =
                            ReplacementAssociation(chamber.DefVerbaendeID, chamber.DefBundeslaenderID))
                        SetChamberAssociation(*m_dbUpdate, chamber.AnlVKID, *replacement);
                }
                ZunksExtendedOutput(QStringLiteral("    ...fertig!"));
            }
        } catch (const k4::db::DbError& error) {
            k4::db::logDbError(error);
            unsetCursor();
            messageBox(QStringLiteral("Die Verbände konnten nicht geprüft werden (Datenbankfehler)."));
        }
    }
    // Reached after a failed start, a database error, a refusal by the user and a finished repair
    // alike, so no path leaves the window locked or the wait cursor on.
    m_running = false;
    before.restore();
    agbVerbaende->setEnabled(true);
    unsetCursor();
}

void TfrmUpdate::ZunksOutput(const QString& line) {
    memUpdate->appendPlainText(line);
    // The run works in the window's own thread, so without this call the memo and the bar would
    // not be redrawn until its end. It also delivers user input, which is why m_running exists.
    QApplication::processEvents();
}

void TfrmUpdate::ZunksExtendedOutput(const QString& line) {
    // The memo comes first, so a line is on the screen even when the file cannot take it.
    ZunksOutput(line);
    appendToLogFile(line);
}

// The log file keeps every run: each line is appended in the program's 8-bit
// character set with a CR LF line end. When it cannot be written, the memo
// says so once and the run goes on.
void TfrmUpdate::appendToLogFile(const QString& line) {
    // The file is opened for each line and closed when this object goes out of scope, so the lines
    // written so far are already in the file if the program ends in the middle of a run.
    QFile file(k4::sys::programPath(kLogFile));
    const QByteArray bytes = k4::text::encode(k4::text::Charset::Win1252, line) + "\r\n";
    // The size check and flush() are both needed: write() may merely fill the buffer, and a full
    // disk then shows up when the buffer is emptied.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() &&
        file.flush())
        return;
    // The flag silences the notice, not the attempts: later lines are still tried and reach the
    // file once it can be written again. It is not reset, so the notice appears once in the life
    // of the window rather than once per run.
    if (m_logFileFailed)
        return;
    m_logFileFailed = true;
    // Goes to the memo alone, as the file has just refused a line.
    ZunksOutput(QStringLiteral("  Achtung: Die Protokolldatei \"") + kLogFile +
                QStringLiteral("\" kann nicht geschrieben werden; das Protokoll steht nur hier."));
}

void TfrmUpdate::ZunksDBInfo(QString& version, QString& date) {
    // The second query may throw after version has been assigned. In runStep that does no harm,
    // because the failure ends the chain before the changed text is used.
    version = k4::core::QueryValue(DatabaseVersionQuery());
    date = k4::core::QueryValue(DatabaseDateQuery());
    // A single blank is the value that gets replaced; an empty text would be passed on unchanged.
    if (version == QStringLiteral(" "))
        version = kNoVersion;
    if (date == QStringLiteral(" "))
        date = kNoDate;
}

// An empty result means that the program is to end. On the early returns after the window is made,
// its unique_ptr destroys it and with it any open connection.
std::unique_ptr<TfrmUpdate> StartProgram(k4::core::TInstanceGuard& guard) {
    if (!guard.Claim())
        return nullptr;
    auto window = std::make_unique<TfrmUpdate>();
    auto* splash = new k4::core::TfrmSplashScreen({QStringLiteral("Datenbank-Update")}, window.get());
    splash->show();
    splash->repaint();
    if (!splash->FormActivate())
        return nullptr;
    // Keeps the splash on the screen for 400 ms while it can still be painted. User input is held
    // back until the pause is over, so a click cannot reach a window whose start checks have not
    // run.
    QEventLoop pause;
    QTimer::singleShot(kStartPauseMs, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    if (!window->FormActivate())
        return nullptr;
    // The guard can outlive the window, so the callback holds a QPointer, which turns null when
    // the window is deleted. It is registered after the start checks, when there is a usable
    // window to bring forward.
    guard.setRaiseRequested([shown = QPointer<TfrmUpdate>(window.get())] {
        if (!shown)
            return;
        // Clears the minimized bit alone and leaves the other window states as they are.
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
    return window;
}

int ProgramEntry() {
    try {
        // Declared before the window and so destroyed after it: the window has closed its database
        // connection by the time the guard goes.
        k4::core::TInstanceGuard guard(QString::fromLatin1(kInstanceGuardName));
        const std::unique_ptr<TfrmUpdate> window = StartProgram(guard);
        // A second instance and a start that was called off both count as a regular end with exit
        // code 0; an exception that gets this far is logged and gives 1.
        if (!window)
            return 0;
        return QApplication::exec();
    } catch (const std::exception& error) {
        k4::db::logFailure(QString::fromLocal8Bit(error.what()));
        return 1;
    }
}

} // namespace k4::dbupdate
