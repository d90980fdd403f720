#pragma once

// The database update tool's one window: it connects as the administrator,
// offers to clear a stale import lock, compares the stored version with the
// version the programs need, runs the migration chain ("&Fortfahren") and
// checks and repairs the chambers' associations ("&Verbände"). Every line of
// a run goes to the memo and to "daten/UpdateOut.txt".

#include "MigrationSteps.h"
#include "UpdateStore.h"

#include "platform/db/Connection.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace k4::core {
class InstanceGuard;
}

namespace k4::dbupdate {

// The application title, the caption of the tool's message boxes.
inline constexpr const char* kApplicationTitle = "Klarion 4.0  |  Datenbank-Update";

class TfrmUpdate : public QWidget {
public:
    explicit TfrmUpdate(QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // The start checks. false when the program is to end (the user kept the
    // import lock, or the database could not be read).
    bool FormActivate();
    void FormClose();

    void agbAbbrechenClick();
    void agbFortfahrenClick();
    void agbVerbaendeClick();

    // true when no step of the run failed. A statement the server refuses
    // fails no step: it is skipped, and the run ends "mit Warnungen" naming it.
    // On a database of the target version the run repeats what an earlier
    // run skipped.
    bool UpdateDB();
    void ZunksUpdateDBVersion(const QString& version, const QString& date);

    // A line for the memo alone, and a line for the memo and the log file.
    void ZunksOutput(const QString& line);
    void ZunksExtendedOutput(const QString& line);
    // The stored version and its date, or the texts that stand for a missing row.
    void ZunksDBInfo(QString& version, QString& date);

    // true while the migration chain or the association check runs.
    bool isRunning() const { return m_running; }
    k4::db::Connection* dbUpdate() const { return m_dbUpdate.get(); }

    QString UpdateTargetVersion;

    QPlainTextEdit* memUpdate;
    QProgressBar* aprFortschritt;
    QPushButton* agbVerbaende;
    QPushButton* agbAbbrechen;
    QPushButton* agbFortfahren;
    QPushButton* agbSchliessen;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    // Reads the version pair and writes the run header; false (with a message)
    // when the database cannot be read, so that nothing of the run begins.
    bool beginRun(const QString& runTitle, QString& version);
    bool runStep(std::size_t index, QString& currentVersion);
    bool repeatSkipped();
    bool confirmedDespite(const std::vector<OtherAttachment>& others);
    void writeEndLines(bool success, const QDateTime& start);
    void appendToLogFile(const QString& line);

    std::unique_ptr<k4::db::Connection> m_dbUpdate;
    bool m_running = false;
    bool m_runBegun = false; // the last run got as far as its first step
    bool m_logFileFailed = false;
    std::vector<RefusedStatement> m_refused; // of the last run
};

// The tool's start: the single-instance guard, the window, the splash's
// server probe, the start checks. Nothing when the program is to end.
std::unique_ptr<TfrmUpdate> StartProgram(k4::core::InstanceGuard& guard);
// Start and message loop; the program's exit code.
int ProgramEntry();

// The name of the tool's single-instance guard.
inline constexpr const char* kInstanceGuardName = "MyRavek3DBUpdMut";

} // namespace k4::dbupdate
