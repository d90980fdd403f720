/*
 * Runs the export wizard, a window of five pages that leads from choosing a database file to a
 * saved import archive. A page change goes through Switch2Step: Switch2Step_Before may redirect or
 * refuse it, the page and buttons are set, and Switch2Step_After starts the work of the new step.
 * Step 3 connects, lists the records and starts the export, whose callbacks move the progress
 * display and finally request step 4. Saving happens on the way to step 5, so that page appears
 * only after a successful save. CurrentStep, RecordsWritten, RecordTotal and CancelQuestionOpen
 * are the state these handlers share.
 */
#include "uMain.h"

#include "LegacyDatabase.h"
#include "uExportSet_Klarion2.h"

#include "exchange/export/uExport.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/ProgramSession.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/WindowSize.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace k4::legacyexport {

namespace {

// Number of the last step as well as the count of pages; cmdNextStepClick ends the program there
// instead of asking for another step.
constexpr int kSteps = 5;
constexpr int kWindowWidth = 576;
constexpr int kClientHeight = 418;
constexpr int kProgressPerRecord = 6; // 1 while the record's tree is built, 5 when it is written
// Must stay one less than kProgressPerRecord, because listing a record already takes one unit.
// Otherwise the bar would not end exactly at its maximum.
constexpr int kProgressPerWrite = 5;

const QString kHint = QStringLiteral("Hinweis");
const QString kQuestion = QStringLiteral("Frage");

// The hourglass while the window waits for the database or the disk.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so nested instances work: each destructor takes back
    // one entry. A copy would take back one too many, hence the deleted copy operations.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void message(const QString& text, sys::MessageIcon icon) {
    sys::services().messageBox({kHint, text, icon});
}

// True only for an explicit Yes; any other result counts as No. No is also the default button, so
// pressing Enter by habit does not throw away an export.
bool askYesNo(const QString& text) {
    sys::MessageBoxRequest request{kQuestion, text, sys::MessageIcon::Question,
                                   QMessageBox::Yes | QMessageBox::No};
    request.defaultButton = QMessageBox::No;
    return sys::services().messageBox(request) == QMessageBox::Yes;
}

// Paints at once, for use just before work that blocks the event loop. User input is held back
// while the pending events run, so a click cannot start another step change in the middle of the
// current one.
void showPending(QWidget* widget) {
    widget->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The pictures of the pages: a banner along the left edge of the first and
// the last page, a small emblem in the header of the others.
QPixmap stepPicture(const QSize& size) {
    QPixmap picture(size);
    QPainter painter(&picture);
    // The gradient runs from the top left to the bottom right corner of the requested size, so the
    // tall banner and the small emblem both show the full range of colours.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

QLabel* pictureLabel(const QString& name, const QSize& size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    label->setPixmap(stepPicture(size));
    return label;
}

QLabel* textLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Several texts are whole sentences or paragraphs set later by FormCreate; without wrapping,
    // one long line would dictate the width of the window.
    label->setWordWrap(true);
    return label;
}

QLabel* headline(const QString& name, QWidget* parent) {
    QLabel* label = ui::boldHeadline(QString(), parent);
    label->setObjectName(name);
    return label;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    return ui::namedButton(name, caption, QString(), parent);
}

} // namespace

// The order matters: FormCreate fills the labels and switches to step 1, which needs the pages and
// buttons that buildControls creates.
TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent) {
    buildControls();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The export's callbacks reach this window: it goes first.
    ExportThread.reset();
}

QString TfrmMain::ExportFolder() {
    return sys::programPath(QStringLiteral("export"));
}

// The plain file on disk carries the same name as the entry inside the archive. The export is
// given this path as its FileName.
QString TfrmMain::TransferFileName() {
    return QDir(ExportFolder()).filePath(exchange::TExport::ArchiveEntryName());
}

// The export is told only the plain name, so this must be the name ZipTransferFile gives its
// result: Step3_DBExport deletes this file before a run and Step4_SaveXML reads it afterwards.
QString TfrmMain::ArchiveFileName() {
    return TransferFileName() + QStringLiteral(".zip");
}

void TfrmMain::buildControls() {
    setObjectName(QStringLiteral("frmMain"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    pgcSteps = new QStackedWidget(this);
    pgcSteps->setObjectName(QStringLiteral("pgcSteps"));
    outer->addWidget(pgcSteps, 1);

    // Pages must be created in the order of their steps. Switch2Step shows step n at index n - 1,
    // and the calls to pgcSteps->widget() below count the same way, so step 3 is widget(2).
    const auto newPage = [this](int step) {
        auto* page = new QWidget(pgcSteps);
        page->setObjectName(QStringLiteral("tshStep%1").arg(step));
        pgcSteps->addWidget(page);
        return page;
    };
    // Pages 1 and 5: banner on the left, headline, text, hint at the bottom.
    const auto framePage = [&](int step, QLabel*& a, QLabel*& b, QLabel*& c) {
        QWidget* page = newPage(step);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 12, 0);
        row->addWidget(pictureLabel(QStringLiteral("imgStep%1_Main").arg(step), QSize(170, 370), page), 0,
                       Qt::AlignTop);
        auto* column = new QVBoxLayout;
        row->addLayout(column, 1);
        a = headline(QStringLiteral("lblStep%1_A").arg(step), page);
        b = textLabel(QStringLiteral("lblStep%1_B").arg(step), QString(), page);
        c = textLabel(QStringLiteral("lblStep%1_C").arg(step), QString(), page);
        column->addSpacing(12);
        column->addWidget(a);
        column->addWidget(b);
        // The stretch takes up the free height between text and hint and so pushes the hint to the
        // bottom edge.
        column->addStretch(1);
        column->addWidget(c);
        return column;
    };
    // Pages 2 to 4: a header with headline, line and emblem, the content below.
    const auto innerPage = [&](int step, const QString& picture, QLabel*& a, QLabel*& b) {
        QWidget* page = newPage(step);
        auto* column = new QVBoxLayout(page);
        auto* header = new QHBoxLayout;
        auto* titles = new QVBoxLayout;
        a = headline(QStringLiteral("lblStep%1_A").arg(step), page);
        b = textLabel(QStringLiteral("lblStep%1_B").arg(step), QString(), page);
        titles->addWidget(a);
        titles->addWidget(b);
        header->addLayout(titles, 1);
        header->addWidget(pictureLabel(picture, QSize(50, 50), page));
        column->addLayout(header);
        auto* line = new QFrame(page);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
        column->addSpacing(16);
        return column;
    };
    // Fills the two member pointers like the page helpers do. The edit gets the stretch factor, so
    // the path field takes the spare width and the button keeps its own size.
    const auto fileRow = [](QVBoxLayout* column, QLineEdit*& edit, QPushButton*& choose,
                            const QString& editName, const QString& buttonName, QWidget* page) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(page);
        edit->setObjectName(editName);
        choose = button(buttonName, QStringLiteral("..."), page);
        row->addWidget(edit, 1);
        row->addWidget(choose);
        column->addLayout(row);
    };

    QVBoxLayout* first = framePage(1, lblStep1_A, lblStep1_B, lblStep1_C);
    lblStep1_A->setText(QStringLiteral("Willkommen"));
    lblStep1_C->setText(QStringLiteral("Klicken Sie auf \"Weiter\" um den Vorgang fortzusetzen."));
    lblVersion = textLabel(QStringLiteral("lblVersion"), QString(), pgcSteps->widget(0));
    first->addWidget(lblVersion);

    QVBoxLayout* second = innerPage(2, QStringLiteral("imbStep2_Main"), lblStep2_A, lblStep2_B);
    lblStep2_C = textLabel(QStringLiteral("lblStep2_C"), QString(), pgcSteps->widget(1));
    second->addWidget(lblStep2_C);
    fileRow(second, txtStep2_Filename, cmdStep2_OpenDB, QStringLiteral("txtStep2_Filename"),
            QStringLiteral("cmdStep2_OpenDB"), pgcSteps->widget(1));
    second->addStretch(1);

    QVBoxLayout* third = innerPage(3, QStringLiteral("imgStep3_Main"), lblStep3_A, lblStep3_B);
    QWidget* page3 = pgcSteps->widget(2);
    lblStep3_D = textLabel(QStringLiteral("lblStep3_D"), QStringLiteral("Fortschritt:"), page3);
    pgbStep3_Detail = new QProgressBar(page3);
    pgbStep3_Detail->setObjectName(QStringLiteral("pgbStep3_Detail"));
    // A range of 0 to 0 makes Qt show a busy indicator; the real range is set once the number of
    // records is known.
    pgbStep3_Detail->setRange(0, 0);
    pgbStep3_Detail->setTextVisible(false);
    lblStep3_F = textLabel(QStringLiteral("lblStep3_F"), QStringLiteral("Exportierte Datensätze:"), page3);
    lblStep3_Count = textLabel(QStringLiteral("lblStep3_Count"), QStringLiteral("0 / 0"), page3);
    third->addWidget(lblStep3_D);
    third->addWidget(pgbStep3_Detail);
    auto* state = new QHBoxLayout;
    state->addWidget(lblStep3_F);
    state->addWidget(lblStep3_Count, 1);
    third->addLayout(state);
    third->addStretch(1);

    QVBoxLayout* fourth = innerPage(4, QStringLiteral("imbStep4_Main"), lblStep4_A, lblStep4_B);
    QWidget* page4 = pgcSteps->widget(3);
    lblStep4_C = textLabel(QStringLiteral("lblStep4_C"), QString(), page4);
    fourth->addWidget(lblStep4_C);
    fileRow(fourth, txtStep4_Filename, cmdStep4_SaveXML, QStringLiteral("txtStep4_Filename"),
            QStringLiteral("cmdStep4_SaveXML"), page4);
    lblStep4_D = textLabel(QStringLiteral("lblStep4_D"), QString(), page4);
    fourth->addWidget(lblStep4_D);
    fourth->addStretch(1);

    framePage(5, lblStep5_A, lblStep5_B, lblStep5_C);
    lblStep5_A->setText(QStringLiteral("Fertigstellen des Assistenten"));
    lblStep5_C->setText(QStringLiteral("Klicken Sie auf \"Fertig stellen\", um den Vorgang abzuschließen."));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    cmdPrevStep = button(QStringLiteral("cmdPrevStep"), QStringLiteral("< Zurück"), this);
    cmdNextStep = button(QStringLiteral("cmdNextStep"), QStringLiteral("Weiter >"), this);
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("Beenden"), this);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrevStep);
    buttons->addWidget(cmdNextStep);
    buttons->addSpacing(12);
    buttons->addWidget(cmdExit);
    outer->addLayout(buttons);

    connect(cmdPrevStep, &QPushButton::clicked, this, [this] { cmdPrevStepClick(); });
    connect(cmdNextStep, &QPushButton::clicked, this, [this] { cmdNextStepClick(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExitClick(); });
    connect(cmdStep2_OpenDB, &QPushButton::clicked, this, [this] { cmdStep2_OpenDBClick(); });
    connect(cmdStep4_SaveXML, &QPushButton::clicked, this, [this] { cmdStep4_SaveXMLClick(); });
    // textChanged also fires when the program sets the text, so a path picked in the file dialog
    // enables the Next button just as typing does.
    connect(txtStep2_Filename, &QLineEdit::textChanged, this, [this] { txtStep2_FilenameChange(); });
    connect(txtStep4_Filename, &QLineEdit::textChanged, this, [this] { txtStep4_FilenameChange(); });
}

void TfrmMain::FormCreate() {
    // Relative paths are resolved against the program folder from here on, wherever the program
    // was started from.
    QDir::setCurrent(sys::programFolder());
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    ui::fixSizeAtLeast(*this, QSize(kWindowWidth, kClientHeight));
    // Centres the window in the area the desktop leaves free. With a free area of 1920 by 1040 at
    // the origin and a window of 576 by 418, the centres are (959, 519) and (287, 208), so the
    // window moves to (672, 311).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Switch2Step(1);
    lblVersion->setText(QStringLiteral("Version 1.1.2.0 [klarion2]"));
    lblStep1_B->setText(
        QStringLiteral("Dieser Assistent hilft Ihnen dabei, Wartungsdaten aus Klarion 2.x in ein "
                       "Klarion 4.x kompatibles Format zu exportieren.\n\n"
                       "Der Assistent erstellt anschließend eine Datei, die über die "
                       "Import-Funktion von Klarion 4.x eingelesen werden kann."));
    lblStep2_A->setText(QStringLiteral("Klarion 2.x Datenbank"));
    lblStep2_B->setText(QStringLiteral("Wählen Sie bitte die Klarion 2.x Datenbankdatei aus."));
    lblStep2_C->setText(QStringLiteral("Pfad zur Klarion 2.x Datenbankdatei:"));
    lblStep3_A->setText(QStringLiteral("Klarion 2.x Export"));
    lblStep3_B->setText(QStringLiteral("Bitte warten Sie, bis die Wartungsdaten exportiert wurden."));
    lblStep4_A->setText(QStringLiteral("Klarion 4.x Importdatei"));
    lblStep4_B->setText(
        QStringLiteral("Wählen Sie bitte den Speicherort für die erstellte Klarion 4.x Importdatei aus."));
    lblStep4_C->setText(QStringLiteral("Speicherort der Klarion 4.x Importdatei:"));
    lblStep5_B->setText(
        QStringLiteral("Die Wartungsdaten aus der angegebenen Klarion 2.x Datenbank wurden "
                       "ordnungsgemäß in einer Klarion 4.0 kompatiblen Importdatei gespeichert."));
    CancelQuestionOpen = false;
}

// ---- steps ----

void TfrmMain::Switch2Step(int requested) {
    // Must run before CurrentStep changes, because it compares the requested step with the one
    // being left. An empty result leaves the page and CurrentStep as they are.
    const std::optional<int> step = Switch2Step_Before(requested);
    if (!step)
        return;
    pgcSteps->setCurrentIndex(*step - 1);
    // Both buttons start disabled and are enabled again only where the step allows it. On step 3
    // they stay disabled while the export runs, so the user cannot leave the page under it.
    cmdPrevStep->setEnabled(false);
    cmdNextStep->setEnabled(false);
    cmdPrevStep->setText(QStringLiteral("< Zurück"));
    cmdNextStep->setText(*step == kSteps ? QStringLiteral("Fertig stellen") : QStringLiteral("Weiter >"));
    cmdExit->setText(*step == 3 || *step == 4 ? QStringLiteral("Abbrechen") : QStringLiteral("Beenden"));
    if (*step == 2 || *step == 4 || *step == kSteps)
        cmdPrevStep->setEnabled(true);
    // Switch2Step_Before disabled these buttons for the time of the save; on success this is where
    // they come back.
    if (*step == kSteps) {
        cmdNextStep->setEnabled(true);
        cmdExit->setEnabled(true);
    }
    // Step 3 connects and lists the records before control returns to the event loop, so the new
    // page has to be painted now.
    pgcSteps->repaint();
    // Set before Switch2Step_After, whose file name handlers do nothing unless CurrentStep is
    // already their own step.
    CurrentStep = *step;
    Switch2Step_After(*step);
}

// Returns the step to show, which may differ from the requested one, or nothing if the wizard has
// to stay where it is. Numbers outside 1 to 5 are refused.
std::optional<int> TfrmMain::Switch2Step_Before(int step) {
    switch (step) {
    case 1:
    case 2:
    case 4:
        return step;
    case 3:
        // Going back from the target choice returns to the file choice.
        return CurrentStep == 4 ? 2 : 3;
    case kSteps: {
        {
            // The inner block ends the hourglass before the last page is painted.
            const WaitCursor wait;
            // Locks the buttons and the target field while the file is written, so that the name
            // cannot change and no second save can start.
            for (QWidget* control : std::initializer_list<QWidget*>{cmdNextStep, cmdPrevStep, cmdExit,
                                                                    txtStep4_Filename, cmdStep4_SaveXML})
                control->setEnabled(false);
            lblStep4_D->setText(QStringLiteral("Speichere Datei. Bitte warten ..."));
            showPending(this);
            const bool saved = Step4_SaveXML();
            txtStep4_Filename->setEnabled(true);
            cmdStep4_SaveXML->setEnabled(true);
            lblStep4_D->clear();
            if (!saved) {
                // The wizard stays at the target choice with its buttons.
                cmdPrevStep->setEnabled(true);
                cmdExit->setEnabled(true);
                // CurrentStep is still 4 here, so this call enables Next again if a file name is
                // present, and the user can retry or choose another place.
                txtStep4_FilenameChange();
                return std::nullopt;
            }
        }
        showPending(this);
        return kSteps;
    }
    default:
        return std::nullopt;
    }
}

// Called with the page visible and CurrentStep updated. Steps 2 and 4 call their change handler
// directly: Switch2Step has just disabled Next, and a path left from an earlier visit sends no
// textChanged signal.
void TfrmMain::Switch2Step_After(int step) {
    switch (step) {
    case 1:
        cmdNextStep->setEnabled(true);
        break;
    case 2:
        txtStep2_FilenameChange();
        break;
    case 3:
        // Step 3 can be entered again after going back, so the count of the previous run has to go
        // before the new one starts.
        RecordsWritten = 0;
        pgbStep3_Detail->setValue(0);
        if (Step3_DBConnect())
            Step3_DBExport();
        break;
    case 4:
        txtStep4_FilenameChange();
        break;
    default:
        break;
    }
}

// From step 4 this asks for step 3, which Switch2Step_Before turns into step 2; going back
// therefore never restarts the export by itself.
void TfrmMain::cmdPrevStepClick() {
    Switch2Step(CurrentStep - 1);
}

void TfrmMain::cmdNextStepClick() {
    if (CurrentStep == kSteps)
        cmdExitClick();
    else
        Switch2Step(CurrentStep + 1);
}

// The guard matters because the signal does not depend on the visible page: without it, a change
// of this field could enable Next on another step. The handler for step 4 works the same way.
void TfrmMain::txtStep2_FilenameChange() {
    if (CurrentStep == 2)
        cmdNextStep->setEnabled(!txtStep2_Filename->text().isEmpty());
}

void TfrmMain::txtStep4_FilenameChange() {
    if (CurrentStep == 4)
        cmdNextStep->setEnabled(!txtStep4_Filename->text().isEmpty());
}

void TfrmMain::cmdStep2_OpenDBClick() {
    sys::FileDialogRequest request;
    request.folder = QStringLiteral("klarion.gdb");
    request.filter = QStringLiteral("Klarion 2.x Datenbankdatei (*.gdb *.GDB)");
    const QString chosen = sys::services().openFileName(request);
    // An empty result means that no file was chosen; the path already in the field stays.
    if (chosen.isEmpty())
        return;
    if (chosen.startsWith(QLatin1String("\\\\"))) {
        message(QStringLiteral("Die Datenbankdatei kann nicht über einen Netzwerkpfad geöffnet werden!"),
                sys::MessageIcon::Information);
        return;
    }
    txtStep2_Filename->setText(chosen);
}

void TfrmMain::cmdStep4_SaveXMLClick() {
    sys::FileDialogRequest request;
    request.folder = QStringLiteral("Ravek_TransferListe");
    request.filter = QStringLiteral("Klarion 4.x Importdatei für Wartungen (*.xml *.XML)");
    const QString chosen = sys::services().saveFileName(request);
    if (!chosen.isEmpty())
        txtStep4_Filename->setText(chosen + QStringLiteral(".xml.zip"));
}

// ---- step 3: connect and export ----

bool TfrmMain::Step3_DBConnect() {
    // Checks from cheap to costly: the file exists, its format can be opened, the connection
    // works, the version fits. On success the connection stays open, since Step3_DBExport reads
    // the list through it and hands it to the export.
    const QString path = txtStep2_Filename->text();
    if (!QFileInfo(path).isFile()) {
        message(QStringLiteral("Die angegebene Datenbankdatei konnte nicht gefunden werden!"),
                sys::MessageIcon::Critical);
        return false;
    }
    const WaitCursor wait;
    // After going back to step 2 the connection of the previous run may still be open, perhaps to
    // another file.
    if (ExportDatabase.Connected)
        ExportDatabase.Disconnect();
    // Asked before connecting, so the user gets the advice to convert the file instead of the
    // general message that it could not be opened. Any other format goes on to Connect, which
    // decides.
    if (FileFormatOf(path) == LegacyFileFormat::Older) {
        message(
            QStringLiteral("Die angegebene Datenbankdatei hat ein älteres Dateiformat, das dieses Programm "
                           "nicht öffnen kann.\n\nBitte wandeln Sie die Datei zuerst mit den "
                           "Sicherungswerkzeugen des Datenbankservers um (Sicherung und Rücksicherung mit "
                           "gbak)."),
            sys::MessageIcon::Critical);
        return false;
    }
    if (!ExportDatabase.Connect(3, path)) {
        message(QStringLiteral("Die angegebene Datenbankdatei konnte nicht geöffnet werden!"),
                sys::MessageIcon::Critical);
        return false;
    }
    // Stays empty if no version is delivered. An empty optional never equals the expected version,
    // so such a file ends in the same message as an outdated one.
    std::optional<QString> version;
    try {
        version = ReadDatabaseVersion(ExportDatabase);
    } catch (const db::DbError& error) {
        db::logDbError(error);
        ExportDatabase.Disconnect();
        message(QStringLiteral("Die Version der Datenbankdatei konnte nicht gelesen werden:\n%1")
                    .arg(error.message()),
                sys::MessageIcon::Critical);
        return false;
    }
    if (version == QLatin1String(kExportableVersion))
        return true;
    message(QStringLiteral("Die angegebene Datenbankdatei stammt von einer veralteten\nProgrammversion!\n\n"
                           "Bitte wählen Sie eine Datenbankdatei einer aktuelleren\nProgrammversion."),
            sys::MessageIcon::Information);
    ExportDatabase.Disconnect();
    return false;
}

void TfrmMain::Step3_DBExport() {
    lblStep3_F->setText(QStringLiteral("Bereite den Export vor ..."));
    lblStep3_Count->clear();
    // Exit stays locked while the run is prepared. It comes back just before Start, or through
    // keepStep3Usable if the list cannot be read.
    cmdExit->setEnabled(false);
    showPending(this);

    // The archive is made afresh by every run: an older one is never the result.
    QDir().mkpath(ExportFolder());
    // If this run fails before compressing, no archive of an earlier run is left under the name
    // that step 4 copies from.
    QFile::remove(ArchiveFileName());
    ExportThread.reset();
    ExportThread = std::make_unique<exchange::TExport>(exchange::ExportVariant::Transvoy);
    // The callbacks and the database pointer are set before Start, since the export uses them as
    // soon as it runs. The pointer does not own the connection: ExportDatabase must outlive the
    // export.
    ExportThread->OnDone = [this] { OnExportDone(); };
    ExportThread->OnSetDone = [this] { OnExportSetDone(); };
    ExportThread->OnError = [this](const QString& reason) { OnExportError(reason); };
    ExportThread->FileName = TransferFileName();
    ExportThread->Database = &ExportDatabase;

    std::vector<LegacyRecord> records;
    try {
        const WaitCursor wait;
        records = ReadRecordList(ExportDatabase);
    } catch (const db::DbError& error) {
        db::logDbError(error);
        // Without a list there is nothing to run. Dropping the export makes exportRunning report
        // false, so Exit ends the program without the cancel question.
        ExportThread.reset();
        lblStep3_F->setText(QStringLiteral("Exportierte Datensätze:"));
        message(
            QStringLiteral("Die Liste der Wartungen konnte nicht aus der Datenbankdatei gelesen werden:\n%1")
                .arg(error.message()),
            sys::MessageIcon::Critical);
        keepStep3Usable();
        return;
    }
    RecordTotal = static_cast<int>(records.size());
    // With 10 records the maximum is 60: listing fills 10, and writing adds 5 for each record. The
    // lower bound of 1 keeps an empty list from giving the range 0 to 0, which Qt would show as a
    // busy indicator.
    pgbStep3_Detail->setRange(0, std::max(RecordTotal * kProgressPerRecord, 1));
    pgbStep3_Detail->setValue(0);
    // The list is taken on this thread: the bar moves a frame at a time, not
    // once per record.
    ui::FrameClock frames;
    int listed = 0;
    for (const LegacyRecord& record : records) {
        ExportThread->AddSet(
            std::make_unique<TExportSet_Klarion2>(record.AnlagenID, record.WartungenID, record.VKCOUNT));
        ++listed;
        if (frames.due())
            pgbStep3_Detail->setValue(listed);
    }
    // Puts the bar exactly on RecordTotal, because the last listed records may have fallen between
    // two frames.
    showExportProgress();
    lblStep3_F->setText(QStringLiteral("Exportierte Datensätze:"));
    lblStep3_Count->setText(QStringLiteral("0 / %1").arg(RecordTotal));
    cmdExit->setEnabled(true);
    showPending(this);
    // Comes last, so that RecordTotal, the range of the bar and the labels are in place before the
    // first callback.
    ExportThread->Start();
}

// The export waits while this runs. The counter only schedules its paint,
// which the event loop carries out while the next record is written; the bar,
// which paints as soon as it moves, moves a frame at a time, and to where the
// export stands when it is the last record or the cancel question is open.
void TfrmMain::OnExportSetDone() {
    // Counted before the comparison below: the last record then makes both numbers equal and the
    // bar is sure to reach its end, even between two frames.
    ++RecordsWritten;
    lblStep3_Count->setText(QStringLiteral("%1 / %2").arg(RecordsWritten).arg(RecordTotal));
    if (m_exportFrames.due() || RecordsWritten == RecordTotal || CancelQuestionOpen)
        showExportProgress();
    // The cancel question is open: the export waits for the answer before its next record.
    if (CancelQuestionOpen)
        ExportThread->Pause();
}

void TfrmMain::OnExportDone() {
    ExportThread->ClearSets();
    // A cancelled run skips the compression but still goes to step 4. Both places that cancel
    // close the window right after WaitFor.
    if (!ExportThread->Cancelled) {
        lblStep3_F->setText(QStringLiteral("Komprimiere Daten ..."));
        lblStep3_Count->clear();
        // Compressing blocks this thread until it returns its result, so the labels are repainted
        // directly instead of waiting for the event loop.
        lblStep3_F->repaint();
        lblStep3_Count->repaint();
        if (!ExportThread->ZipTransferFile()) {
            // The writer said why; the plain file stays and nothing counts as exported.
            lblStep3_F->setText(QStringLiteral("Exportierte Datensätze:"));
            lblStep3_Count->setText(QStringLiteral("%1 / %2").arg(RecordsWritten).arg(RecordTotal));
            keepStep3Usable();
            return;
        }
    }
    Switch2Step(4);
}

// The bar where the export stands: every record listed, the written ones written.
void TfrmMain::showExportProgress() {
    // With 10 records the bar stands at 10 before the first write, at 10 + 4 * 5 = 30 after four
    // and at 60 after the last, which is the maximum set in Step3_DBExport.
    pgbStep3_Detail->setValue(RecordTotal + RecordsWritten * kProgressPerWrite);
}

void TfrmMain::OnExportError(const QString& reason) {
    // The bar moves only once per frame, so it may lag behind the count; this shows how far the
    // export really came before the message opens.
    showExportProgress();
    message(QStringLiteral("Der Export wurde wegen eines Fehlers abgebrochen:\n%1").arg(reason),
            sys::MessageIcon::Critical);
    keepStep3Usable();
}

// The way out of a failed run: Switch2Step had disabled Back for step 3. Next stays disabled, so
// the user goes back to the file choice, from where a new run can start.
void TfrmMain::keepStep3Usable() {
    cmdPrevStep->setEnabled(true);
    cmdExit->setEnabled(true);
}

bool TfrmMain::exportRunning() const {
    // The pointer is empty before the first run and after a failed reading of the list; both count
    // as not running.
    return ExportThread && ExportThread->Running();
}

// ---- step 4: save ----

bool TfrmMain::Step4_SaveXML() {
    // Copies the finished archive to the chosen place. The reason stays empty as long as nothing
    // fails and decides the result at the end. The archive in the export folder is kept, so saving
    // can be repeated with another name.
    const QString target = txtStep4_Filename->text();
    QFile archive(ArchiveFileName());
    QString reason;
    if (!archive.open(QIODevice::ReadOnly)) {
        reason = archive.errorString();
    } else {
        const QByteArray bytes = archive.readAll();
        // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
        // writing or committing fails, a file that already has the target name keeps its old
        // content.
        QSaveFile out(target);
        // readAll gives no sign of a failure except fewer bytes, so the error state is checked
        // before anything is written; otherwise a truncated archive could be saved as complete.
        if (archive.error() != QFileDevice::NoError)
            reason = archive.errorString();
        else if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            reason = out.errorString();
    }
    if (reason.isEmpty())
        return true;
    message(QStringLiteral("Die Importdatei konnte nicht gespeichert werden:\n%1\n%2").arg(target, reason),
            sys::MessageIcon::Critical);
    return false;
}

// ---- ending ----

void TfrmMain::cmdExitClick() {
    // Asks only where something would be lost: during a running export and while the result is not
    // saved yet. On the other steps the program ends at once.
    switch (CurrentStep) {
    case 3: {
        // Step 3 without a running export means that it could not start or has ended with an
        // error, so there is nothing to cancel.
        if (!exportRunning()) {
            EndProgram();
            return;
        }
        // Set before the question opens, because the message box runs its own event loop, in which
        // OnExportSetDone can arrive. That handler sees the flag and pauses the export after the
        // current record.
        CancelQuestionOpen = true;
        const bool cancel = askYesNo(QStringLiteral("Sind Sie sicher, dass Sie den Exportvorgang abbrechen\n"
                                                    "und den Assistenten beenden möchten?"));
        CancelQuestionOpen = false;
        if (!cancel) {
            // Also reached when no record was finished while the question was open, in which case
            // the export was never paused.
            ExportThread->Resume();
            return;
        }
        // The writer closes the list after the record it is at; its end runs here.
        ExportThread->Cancel();
        // Cancel has to come first, otherwise this would wait for the whole list. The window may
        // close only after the export has ended, as its callbacks use the controls.
        ExportThread->WaitFor();
        EndProgram();
        return;
    }
    case 4:
        if (askYesNo(QStringLiteral("Sind Sie sicher, dass Sie den Assistenten abbrechen möchten?\n"
                                    "Die exportierten Daten sind noch nicht gespeichert!")))
            EndProgram();
        return;
    default:
        EndProgram();
    }
}

void TfrmMain::EndProgram() {
    // Leads to closeEvent, so the Exit button and the window's own close button share the same
    // ending.
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Reached with a running export when the window is closed directly, without the question of
    // cmdExitClick. The export is stopped and waited for before the window goes.
    if (exportRunning()) {
        ExportThread->Cancel();
        ExportThread->WaitFor();
    }
    event->accept();
}

// Needs an existing QApplication. The translations are installed before the window is built, so
// that Qt's own texts, such as those of standard buttons, can appear in German. The window lives
// on the stack until the main loop has returned.
int ProgramEntry() {
    ui::InstallGermanQtTranslations();
    TfrmMain frmMain;
    frmMain.show();
    return ui::RunMainLoop();
}

} // namespace k4::legacyexport
