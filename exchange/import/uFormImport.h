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

class TImport;
class TImportSAX;
class TImportSet_Klarion4;

class TfrmImport : public QDialog {
public:
    explicit TfrmImport(core::TfrmMain& main); // FormCreate
    ~TfrmImport() override;                    // FormDestroy

    // 0 when the lock row is set (lock) or cleared; -1 when another main
    // program is connected (or the connections cannot be counted).
    int LockDB(bool lock);
    void AnalyseAndSplit(const QString& file);
    void Validate();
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
    int FoundCount() const { return m_foundCount; }
    int ImportableCount() const { return m_importableCount; }
    int ImportedCount() const { return m_importedCount; }
    int RefusedCount() const { return m_refusedCount; }
    int DiscardedCount() const { return m_discardedCount; }
    // A worker (splitter or builder) is at work or held.
    bool WorkerRunning() const;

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
    // Every way of closing ends here: the workers end first, then the position
    // is stored and the main window told.
    void done(int result) override;

private:
    void buildForm();
    void FormShow();
    void FormatInfo(int kind, const QColor& textColour);
    void tmrIconTimer();

    void OnSetFound();
    void OnImportThreadTerminateSAX();
    void OnImportRecordDone();
    void OnImportThreadTerminateSQL();
    void ExecSQL(int index, unsigned char outcome);
    void Rollback(int index);
    void KeepChanges();
    void MoveToArchive();

    void addRow(const TImportSetRecord& record);
    void setStatus(int row, const QString& status);
    QString status(int row) const;
    void setProgress(int position);
    void setProgressMaximum(int maximum);
    void updateCounter();
    // Ends a worker that runs or is held and waits for its end handler.
    void stopWorkers();

    core::TfrmMain& m_main;
    TDatabase ImportDatabase;
    std::vector<TImportSetRecord> FoundRecords;
    std::set<int> m_kept; // records whose statements ran, until a rollback
    std::vector<std::unique_ptr<TImportSet_Klarion4>> m_roots;
    std::unique_ptr<TImportSAX> Splitter;
    std::unique_ptr<TImport> Builder;
    QString m_importFile;
    int m_foundCount = 0;
    int m_importableCount = 0;
    int m_importedCount = 0;
    int m_refusedCount = 0;
    int m_discardedCount = 0;
    bool m_paused = false;
    int m_infoState = 0;
    bool m_lockSet = false;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace k4::exchange
