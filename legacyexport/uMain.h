#pragma once

// The legacy export tool's one window: a five-step wizard that opens a
// second-generation database file, checks its version, writes its
// maintenances as a zipped transfer file of 4.05 records in the work folder
// "export" beside the program, and copies that archive where the user wants it.

#include "exchange/transfer/uDatabase.h"
#include "platform/ui/FrameClock.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace k4::exchange {
class TExport;
}

namespace k4::legacyexport {

// The application title, the caption of the wizard's window.
inline constexpr const char* kApplicationTitle = "Ravek | Export-Assistent";

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The only way pages change.
    void Switch2Step(int step);
    // The step to show for a requested one, or none (nothing happens).
    std::optional<int> Switch2Step_Before(int step);
    void Switch2Step_After(int step);

    void cmdPrevStepClick();
    void cmdNextStepClick();
    void cmdExitClick();
    void cmdStep2_OpenDBClick();
    void cmdStep4_SaveXMLClick();
    void txtStep2_FilenameChange();
    void txtStep4_FilenameChange();

    // true when the database is open and of the exportable version.
    bool Step3_DBConnect();
    void Step3_DBExport();
    void OnExportSetDone();
    void OnExportDone();
    // Copies the work archive to the target; false (with a message) when it failed.
    bool Step4_SaveXML();

    // The work folder and the files in it.
    static QString ExportFolder();
    static QString TransferFileName(); // ".../export/Ravek_TransferListe.xml"
    static QString ArchiveFileName();  // the same with ".zip"

    int CurrentStep = 0;
    exchange::TDatabase ExportDatabase;
    std::unique_ptr<exchange::TExport> ExportThread;
    int RecordTotal = 0;
    int RecordsWritten = 0;
    bool CancelQuestionOpen = false;

    QStackedWidget* pgcSteps;
    QPushButton* cmdPrevStep;
    QPushButton* cmdNextStep;
    QPushButton* cmdExit;
    QLabel* lblStep1_A;
    QLabel* lblStep1_B;
    QLabel* lblStep1_C;
    QLabel* lblVersion;
    QLabel* lblStep2_A;
    QLabel* lblStep2_B;
    QLabel* lblStep2_C;
    QLineEdit* txtStep2_Filename;
    QPushButton* cmdStep2_OpenDB;
    QLabel* lblStep3_A;
    QLabel* lblStep3_B;
    QLabel* lblStep3_D;
    QLabel* lblStep3_F;
    QLabel* lblStep3_Count;
    QProgressBar* pgbStep3_Detail;
    QLabel* lblStep4_A;
    QLabel* lblStep4_B;
    QLabel* lblStep4_C;
    QLineEdit* txtStep4_Filename;
    QPushButton* cmdStep4_SaveXML;
    QLabel* lblStep4_D;
    QLabel* lblStep5_A;
    QLabel* lblStep5_B;
    QLabel* lblStep5_C;

protected:
    // Closing the window cancels a running export and waits for its end.
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void EndProgram();
    // After a failure at step 3 the user may go back or end the wizard.
    void keepStep3Usable();
    bool exportRunning() const;
    void showExportProgress();
    void OnExportError(const QString& reason);

    ui::FrameClock m_exportFrames; // paces the bar while records are written
};

// Everything between the application object and its end: German texts of
// Qt's own dialogs, the wizard shown, the message loop until it closes.
int ProgramEntry();

} // namespace k4::legacyexport
