#pragma once

// The import window: the only way transfer files enter the database. It makes
// sure it has the database to itself and sets the import lock, lets the user
// choose a transfer file, unpacks and splits it, validates the records,
// builds each record's statements on a worker and runs them under a savepoint
// of their own, asks whether to keep the changes, repairs old association
// codes after a commit, offers to move the file into the archive folder and
// shows the import report.

#include "exchange/import/uImportSet.h"
#include "exchange/transfer/uDatabase.h"
#include "store/SystemStore.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace k4::core {
class TfrmMain;
class TReports;
} // namespace k4::core

namespace k4::exchange {

class ImportPipeline;

class TfrmImport : public QDialog {
public:
    explicit TfrmImport(core::TfrmMain& main); // FormCreate
    ~TfrmImport() override;                    // FormDestroy

    // 0 when the lock row is set (lock) or cleared; -1 when another main
    // program is connected (or the connections cannot be counted), or when
    // the lock could not be cleared, also not on a fresh connection (the user
    // is told).
    int LockDB(bool lock);
    void AnalyseAndSplit(const QString& file);
    // False when the window was closed meanwhile.
    bool Validate();
    void BuildSQL();
    void FixDB();
    void CancelThread();
    void SetInfo(int state);
    void ShowReport();

    void cmdImportFileClick();
    void agbStartClick();
    void agbSuspendClick();
    void agbResumeClick();
    void agbSchliessenClick();
    void agbHilfeClick();
    void agbDruckenClick();

    int InfoState() const { return m_infoState; }
    int FoundCount() const;
    int ImportableCount() const;
    int ImportedCount() const;
    int RefusedCount() const;
    int DiscardedCount() const;
    // A worker (splitter or builder) is at work or held.
    bool WorkerRunning() const;
    // The import behind the window.
    ImportPipeline& Pipeline() { return *m_pipeline; }
    // The lock row's holder as this window set it.
    const store::ImportLockHolder& LockHolder() const { return m_holder; }

    // Shows the prepared import report; the report's preview unless replaced.
    std::function<void(core::TReports&)> ReportViewer;

    QLineEdit* txtImportFile;
    QPushButton* cmdImportFile;
    QLabel* lblFoundSetsCount;
    QTreeWidget* lsvFoundSets;
    QProgressBar* prgMain;
    QLabel* imgInfo;
    QTextEdit* redInfo;
    QPushButton* agbStart;
    QPushButton* agbSuspend;
    QPushButton* agbResume;
    QPushButton* agbSchliessen;
    QPushButton* agbHilfe;
    QPushButton* agbDrucken;
    QTimer* tmrIcon;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing ends here (the close button, Escape, the title bar,
    // the program's end): the workers end, an import not yet kept is rolled
    // back, the lock row is cleared, the position stored and the main window
    // told. While validation runs the window closes after the record in hand;
    // while an end-of-import question is open the import is rolled back and the
    // window goes without waiting for the answer.
    void done(int result) override;

private:
    void buildForm();
    void FormShow();
    void FormatInfo(int kind, const QColor& textColour);
    void tmrIconTimer();

    void OnSetFound(int row);
    void OnRecordChanged(int row);
    void OnImportThreadTerminateSAX();
    void OnImportThreadTerminateSQL();
    void Rollback(int index);
    void KeepChanges();
    void MoveToArchive();
    int ask(const QString& title, const QString& text);
    // After the import's connection was attached again the lock names the new attachment.
    void renewLock();
    // Ends the import for good: workers, transaction, lock. Runs once.
    void endImport();
    // Shows the problem of a file that was not read whole, or says nothing.
    QString fileProblems() const;

    void showRow(int row);
    void setProgress(int position);
    void setProgressMaximum(int maximum);
    void updateCounter();

    core::TfrmMain& m_main;
    TDatabase ImportDatabase;
    std::unique_ptr<ImportPipeline> m_pipeline;
    store::ImportLockHolder m_holder;
    quint64 m_lockedOn = 0; // the attachment (by number) the holder names
    QString m_importFile;
    bool m_paused = false;
    int m_infoState = 0;
    bool m_lockSet = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_ended = false;
    bool m_validating = false; // validation runs on this thread
    bool m_closeAsked = false; // closing was asked for while validation ran
    int m_questionsOpen = 0;   // end-of-import questions open
};

} // namespace k4::exchange
