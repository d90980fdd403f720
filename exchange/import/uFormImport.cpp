/*
 * Runs the import window and steers an import from the choice of a file to the report. The window
 * locks the database once it is shown; the pipeline then splits the chosen file into records,
 * validates them and builds them, calling back here for rows and at the end of a worker. After the
 * build the user decides whether the changes are kept or rolled back. SetInfo shows each stage,
 * and m_infoState remembers the one to return to after a pause. The handlers share the flags
 * m_closed, m_paused and m_validating, because the window can be closed while a question or a
 * validation is still running.
 */
#include "uFormImport.h"

#include "exchange/import/ImportPipeline.h"
#include "exchange/import/ImportReport.h"
#include "exchange/import/ImportStatusDisplay.h"
#include "exchange/import/uImport.h"
#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportSet_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/AssociationCodeMap.h"

#include "core/uConfig.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/Codec.h"
#include "platform/thread/Worker.h"
#include "platform/ui/FrameClock.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/zip/ZipArchive.h"
#include "store/SystemStore.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <stdexcept>

namespace k4::exchange {

namespace {

using sys::MessageIcon;

const QString kEntryName = QStringLiteral("Ravek_TransferListe.xml");
const QString kSchemaFile = QStringLiteral("import/xsd/Klarion4_TransferListe_V4.06.xsd");
const QString kMoveTitle = QStringLiteral("Import-Datei verschieben");
constexpr int kStatusColumn = 3;

// The kinds of the panel, as FormatInfo takes them.
int kindIndex(InfoKind kind) {
    // The order of InfoKind (Question 0, Information 1, Warning 2) is also the order of the colour
    // and icon arrays in FormatInfo.
    return static_cast<int>(kind);
}

// Cuts at the first underscore: "TransferSatz_Wartung" is listed as "Wartung", "A_B_C" would be
// "B_C", and a name without an underscore stays whole.
QString rowType(const QString& elementName) {
    const qsizetype underscore = elementName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? elementName : elementName.mid(underscore + 1);
}

QString colourName(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

// The end handlers of the workers: what goes wrong there is logged, and the worker ends all the same.
template <typename Body> void logged(Body&& body) {
    try {
        body();
    } catch (...) {
        qCWarning(db::lcDatabase).noquote() << "import:" << thread::describe(std::current_exception());
    }
}

void message(const QString& title, const QString& text, MessageIcon icon) {
    sys::services().messageBox({title, text, icon, QMessageBox::Ok});
}

// The panel grows to show its whole text, lines unbroken, without scrolling;
// it never shrinks again, so the window keeps its size from state to state.
void keepWholeTextInView(QTextEdit* panel) {
    panel->setLineWrapMode(QTextEdit::NoWrap);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(panel->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     panel, [panel](const QSizeF& text) {
                         const int frame = 2 * panel->frameWidth();
                         const QSize needed(qCeil(text.width()) + frame, qCeil(text.height()) + frame);
                         // The larger value counts in each direction: a minimum of 320 x 70 and a
                         // text of 300 x 80 give 320 x 80.
                         panel->setMinimumSize(needed.expandedTo(panel->minimumSize()));
                     });
}

} // namespace

// The order matters: the form comes first, because SetInfo and the callbacks touch its widgets,
// then the connection, which is handed to the pipeline. A failed connection is not reported here
// but in FormShow, once the window is up.
TfrmImport::TfrmImport(core::TfrmMain& main)
    : QDialog(&main)
    , m_main(main) {
    // Qt deletes the window by itself after closing, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmImport"));
    m_main.ImportOpen = true;
    ReportViewer = [](core::TReports& runner) { runner.ShowReport(); };
    buildForm();
    ImportDatabase.Connect(4, core::DatabaseConnectString());
    m_pipeline = std::make_unique<ImportPipeline>(ImportDatabase);
    m_pipeline->RecordAdded = [this](int row) { OnSetFound(row); };
    m_pipeline->RecordChanged = [this](int row) { OnRecordChanged(row); };
    // The two end handlers run inside logged, the row handlers above do not: what those throw goes
    // back to the pipeline.
    m_pipeline->SplitEnded = [this] { logged([this] { OnImportThreadTerminateSAX(); }); };
    m_pipeline->BuildEnded = [this] { logged([this] { OnImportThreadTerminateSQL(); }); };
    SetInfo(0);
}

TfrmImport::~TfrmImport() {
    // Covers a window that is deleted without having been closed; after done() has ended the
    // import this call does nothing.
    endImport();
}

// ---- Form ---------------------------------------------------------------------

void TfrmImport::buildForm() {
    setWindowTitle(QStringLiteral("Klarion 4.0 | Import"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::boldHeadline(QStringLiteral("Import"), this));

    auto* fileFrame = new QGroupBox(QStringLiteral(" Import Datei  "), this);
    auto* fileLayout = new QHBoxLayout(fileFrame);
    txtImportFile = new QLineEdit(fileFrame);
    txtImportFile->setObjectName(QStringLiteral("txtImportFile"));
    txtImportFile->setReadOnly(true);
    cmdImportFile = ui::namedButton(QStringLiteral("cmdImportFile"), QStringLiteral("Import-Datei wählen"),
                                    QString(), fileFrame);
    fileLayout->addWidget(txtImportFile, 1);
    fileLayout->addWidget(cmdImportFile);
    layout->addWidget(fileFrame);

    auto* countLine = new QHBoxLayout;
    countLine->addWidget(new QLabel(QStringLiteral("Transfersätze"), this));
    countLine->addStretch(1);
    lblFoundSetsCount = new QLabel(QStringLiteral("0 / 0"), this);
    lblFoundSetsCount->setObjectName(QStringLiteral("lblFoundSetsCount"));
    countLine->addWidget(lblFoundSetsCount);
    layout->addLayout(countLine);

    lsvFoundSets = new QTreeWidget(this);
    lsvFoundSets->setObjectName(QStringLiteral("lsvFoundSets"));
    lsvFoundSets->setColumnCount(4);
    lsvFoundSets->setHeaderLabels(
        {QStringLiteral("Nr."), QStringLiteral("Typ"), QStringLiteral("Version"), QStringLiteral("Status")});
    lsvFoundSets->setRootIsDecorated(false);
    lsvFoundSets->setUniformRowHeights(true);
    // Rows must stay in the order they were added: showRow finds a record's row by its index,
    // which sorting would break.
    lsvFoundSets->setSortingEnabled(false);
    lsvFoundSets->header()->setSectionsClickable(false);
    lsvFoundSets->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d4d0c8; border-bottom: 1px solid #d4d0c8; }"));
    const int widths[] = {40, 170, 60, 130};
    for (int column = 0; column < 4; ++column)
        lsvFoundSets->setColumnWidth(column, widths[column]);
    lsvFoundSets->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    lsvFoundSets->headerItem()->setTextAlignment(kStatusColumn, Qt::AlignCenter);
    lsvFoundSets->setMinimumHeight(220);
    layout->addWidget(lsvFoundSets, 1);

    prgMain = new QProgressBar(this);
    prgMain->setObjectName(QStringLiteral("prgMain"));
    prgMain->setTextVisible(false);
    prgMain->setRange(0, 0);
    setProgressMaximum(0);
    layout->addWidget(prgMain);

    auto* infoLine = new QHBoxLayout;
    imgInfo = new QLabel(this);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setFixedSize(36, 36);
    // The blinking icon keeps its place.
    QSizePolicy iconPlace = imgInfo->sizePolicy();
    iconPlace.setRetainSizeWhenHidden(true);
    imgInfo->setSizePolicy(iconPlace);
    redInfo = new QTextEdit(this);
    redInfo->setObjectName(QStringLiteral("redInfo"));
    redInfo->setReadOnly(true);
    redInfo->document()->setDocumentMargin(6);
    redInfo->setStyleSheet(QStringLiteral("QTextEdit { background: #ffffe1; }"));
    keepWholeTextInView(redInfo);
    infoLine->addWidget(imgInfo, 0, Qt::AlignTop);
    infoLine->addWidget(redInfo, 1);
    layout->addLayout(infoLine);

    auto* buttons = new QHBoxLayout;
    agbStart = ui::namedButton(QStringLiteral("agbStart"), QStringLiteral("&Importvorgang starten..."),
                               QStringLiteral("Importvorgang starten"), this);
    agbSuspend = ui::namedButton(QStringLiteral("agbSuspend"), QStringLiteral("&Importvorgang anhalten"),
                                 QStringLiteral("Importvorgang anhalten"), this);
    agbResume = ui::namedButton(QStringLiteral("agbResume"), QStringLiteral("&Importvorgang fortsetzen..."),
                                QStringLiteral("Importvorgang fortsetzen"), this);
    agbSchliessen = ui::namedButton(QStringLiteral("agbSchliessen"), QStringLiteral("&Schließen"),
                                    QStringLiteral("Fenster schließen"), this);
    agbHilfe =
        ui::namedButton(QStringLiteral("agbHilfe"), QString(), QStringLiteral("Hilfe zu Import"), this);
    agbHilfe->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    agbDrucken =
        ui::namedButton(QStringLiteral("agbDrucken"), QString(), QStringLiteral("Formular drucken"), this);
    agbDrucken->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    buttons->addWidget(agbHilfe);
    buttons->addWidget(agbDrucken);
    buttons->addStretch(1);
    // Start, pause and resume share one place.
    for (QPushButton* shared : {agbStart, agbSuspend, agbResume})
        buttons->addWidget(shared);
    buttons->addWidget(agbSchliessen);
    layout->addLayout(buttons);
    agbSuspend->hide();
    agbResume->hide();

    tmrIcon = new QTimer(this);
    tmrIcon->setInterval(1000);
    connect(tmrIcon, &QTimer::timeout, this, [this] { tmrIconTimer(); });

    // Every button's handler is run through db::guarded. The member pointer is captured by value,
    // since the connected lambda outlives this call.
    const auto on = [this](QPushButton* button, void (TfrmImport::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { db::guarded([&] { (this->*handler)(); }); });
    };
    on(cmdImportFile, &TfrmImport::cmdImportFileClick);
    on(agbStart, &TfrmImport::agbStartClick);
    on(agbSuspend, &TfrmImport::agbSuspendClick);
    on(agbResume, &TfrmImport::agbResumeClick);
    on(agbSchliessen, &TfrmImport::agbSchliessenClick);
    on(agbHilfe, &TfrmImport::agbHilfeClick);
    on(agbDrucken, &TfrmImport::agbDruckenClick);

    resize(sizeHint().expandedTo(QSize(480, 560)));
}

void TfrmImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends this event again when the window is shown anew, for instance after being minimised;
    // position, focus and checks belong to the first time only.
    if (m_shown)
        return;
    m_shown = true;
    core::TConfiguration configuration;
    configuration.Load();
    if (configuration.ReturnToPosition == QLatin1String("Enabled"))
        move(core::StrToIntDef0(configuration.ImportX), core::StrToIntDef0(configuration.ImportY));
    else
        move(0, 0);
    agbSchliessen->setFocus();
    // The checks may close the window: they run once the window is up.
    QTimer::singleShot(0, this, [this] { db::guarded([this] { FormShow(); }); });
}

void TfrmImport::FormShow() {
    // The event loop runs between showing the window and this call, so the window may have been
    // closed by then.
    if (m_closed)
        return;
    if (!ImportDatabase.Connected) {
        core::ShowDialog(
            QStringLiteral("Keine Verbindung zur Datenbank"),
            QStringLiteral("Die Verbindung zur Datenbank für den Import konnte nicht hergestellt "
                           "werden.\n\nDer Import wird geschlossen."),
            core::kOkButton);
        close();
        return;
    }
    // LockDB gives -1 for other attachments as well as for a database error; both lead to the same
    // message.
    if (LockDB(true) == -1) {
        core::ShowDialog(
            QStringLiteral("Kein exklusiver Datenbankzugriff"),
            QStringLiteral("Zur Zeit sind weitere Benutzer mit\nder Ravek 4.0-Datenbank verbunden.\n\n"
                           "Ein Import ist nur möglich, wenn die Datenbank \nexklusiv zur Verfügung "
                           "steht."),
            sys::DialogButton{true, QStringLiteral("&Ok"), QStringLiteral("Import schliessen")});
        close();
    }
}

void TfrmImport::done(int result) {
    // Returning without QDialog::done leaves the window open. Validate sees m_closeAsked after its
    // loop and calls close() again.
    if (m_validating) {
        // The record in hand is validated first; the window then closes.
        m_closeAsked = true;
        return;
    }
    if (!m_closed) {
        // Set before endImport, so that an end handler running while the worker is stopped finds
        // the window closed and asks nothing.
        m_closed = true;
        endImport();
        core::TConfiguration configuration;
        configuration.Load();
        configuration.ImportX = QString::number(x());
        configuration.ImportY = QString::number(y());
        configuration.Save();
    }
    QDialog::done(result);
}

// Ends the import once, whether done() or the destructor comes first. The order is fixed: the
// worker is stopped before its transaction is discarded, and the lock is released only after that,
// so no pending change is left without a lock.
void TfrmImport::endImport() {
    if (m_ended)
        return;
    m_ended = true;
    m_pipeline->Stop();
    // What was not kept goes; an import whose question is open is not kept either.
    if (ImportDatabase.Transaction.isActive())
        m_pipeline->Discard();
    if (m_lockSet)
        LockDB(false);
    m_main.ImportOpen = false;
}

// ---- Lock and repair -------------------------------------------------------------

int TfrmImport::LockDB(bool lock) {
    if (lock) {
        try {
            db::Transaction transaction(ImportDatabase.Database);
            // One attachment is the import's own, so any other count refuses the lock. Counting
            // and locking share one transaction.
            if (store::SystemStore::applicationAttachmentCount(transaction) != 1)
                return -1;
            sys::SystemServices& services = sys::services();
            // Kept in a member because clearing and renewing the lock later need the same values
            // to find it.
            m_holder = {store::SystemStore::currentAttachment(transaction),
                        services.computerName() + QStringLiteral(" (") + services.workstationAddress() +
                            QLatin1Char(')'),
                        services.userName()};
            store::SystemStore::setImportLock(transaction, m_holder);
            transaction.commit();
            // Set only after the commit, so the flag stands for a lock that is really in the
            // database. The attachment number tells renewLock whether the connection has changed
            // since.
            m_lockSet = true;
            m_lockedOn = ImportDatabase.Database.attachmentNumber();
            return 0;
        } catch (const db::DbError& error) {
            db::logDbError(error);
            return -1;
        }
    }
    // Takes the connection as a parameter because it may run twice: on the import's own connection
    // and, if that fails, on a fresh one. Each run has its own transaction.
    const auto clear = [this](db::Connection& connection) {
        db::Transaction transaction(connection);
        store::SystemStore::clearImportLockOf(transaction, m_holder);
        transaction.commit();
    };
    try {
        clear(ImportDatabase.Database);
        m_lockSet = false;
        return 0;
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
    // The import's connection is lost: once more on a fresh one.
    TDatabase fresh;
    if (fresh.Connect(4, core::DatabaseConnectString())) {
        try {
            clear(fresh.Database);
            m_lockSet = false;
            return 0;
        } catch (const db::DbError& error) {
            db::logDbError(error);
        }
    }
    // Reached only when both attempts failed. m_lockSet stays true, and endImport carries on
    // whatever the result.
    message(
        QStringLiteral("Import-Sperre nicht aufgehoben"),
        QStringLiteral("Die Import-Sperre der Datenbank konnte nicht aufgehoben werden, weil die Datenbank "
                       "nicht erreichbar ist.\n\nBeim nächsten Programmstart wird sie aufgehoben, sobald "
                       "die Verbindung dieses Imports nicht mehr besteht; sonst hebt das Update-Programm "
                       "sie auf."),
        MessageIcon::Warning);
    return -1;
}

void TfrmImport::FixDB() {
    RepairAssociationCodes(ImportDatabase);
}

// ---- Choosing and splitting ----------------------------------------------------

void TfrmImport::cmdImportFileClick() {
    // Done before the dialog opens: a paused split is given up even if the user then picks no
    // file.
    CancelThread();
    core::TConfiguration configuration;
    configuration.Load();
    sys::FileDialogRequest request;
    request.caption = QStringLiteral("Import-Datei wählen");
    request.folder = QDir(configuration.ImportPath).filePath(kEntryName + QStringLiteral(".zip"));
    request.filter = QStringLiteral("Ravek Importdatei (*.xml.zip *.XML.ZIP)");
    const QString file = sys::services().openFileName(request);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    txtImportFile->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    AnalyseAndSplit(QFileInfo(file).absoluteFilePath());
}

// Starts a new run. The list is emptied before the pipeline starts, because OnSetFound appends and
// row n must belong to record n. State 1 does not touch the pause button, so it is shown here,
// once StartSplit has returned.
void TfrmImport::AnalyseAndSplit(const QString& file) {
    m_importFile = file;
    m_paused = false;
    SetInfo(1);
    lsvFoundSets->clear();
    setProgressMaximum(0);
    setProgress(0);
    m_pipeline->StartSplit(file);
    updateCounter();
    agbSuspend->show();
}

void TfrmImport::OnSetFound(int row) {
    const ImportPipelineRecord& record = m_pipeline->Records().at(static_cast<std::size_t>(row));
    // The new item goes to the end of the list, so the records have to be reported in order;
    // otherwise showRow would write a status into the wrong row.
    auto* item = new QTreeWidgetItem(lsvFoundSets);
    item->setText(0, QString::number(row + 1));
    item->setText(1, rowType(record.Found.ElementName));
    item->setText(2, record.Found.Version);
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setTextAlignment(kStatusColumn, Qt::AlignCenter);
    showRow(row);
    updateCounter();
    // agbSuspendClick only sets m_paused; the split is really held here, at the next record found.
    // State 7 then offers the resume button.
    if (m_paused) {
        m_pipeline->Pause();
        SetInfo(7);
    }
}

void TfrmImport::OnRecordChanged(int row) {
    showRow(row);
}

void TfrmImport::OnImportThreadTerminateSAX() {
    if (m_closed)
        return;
    m_paused = false;
    // State 4 leaves the resume button as it is, so both buttons are hidden here.
    agbResume->hide();
    agbSuspend->hide();
    // A problem with the file itself goes before one met while splitting, and the title of the
    // message follows the same choice.
    const QString problem =
        m_pipeline->FileProblem().isEmpty() ? m_pipeline->SplitProblem() : m_pipeline->FileProblem();
    // A cancelled split is told apart by its exact text. The wording here must match the
    // pipeline's, or a cancelled split would raise a warning.
    if (!problem.isEmpty() &&
        m_pipeline->SplitProblem() != QStringLiteral("Das Lesen der Transferliste wurde abgebrochen."))
        message(m_pipeline->FileProblem().isEmpty() ? QStringLiteral("Import-Datei beschädigt")
                                                    : QStringLiteral("Import-Datei nicht lesbar"),
                problem, MessageIcon::Warning);
    // A split problem alone does not block the import: with importable records left the window
    // goes to state 4. A file problem, or no importable record, leads to state 3.
    SetInfo(m_pipeline->ImportableCount() <= 0 || !m_pipeline->FileProblem().isEmpty() ? 3 : 4);
}

void TfrmImport::showRow(int row) {
    QTreeWidgetItem* item = lsvFoundSets->topLevelItem(row);
    if (!item)
        return;
    const ImportPipelineRecord& record = m_pipeline->Records().at(static_cast<std::size_t>(row));
    item->setText(kStatusColumn, record.Status);
    item->setForeground(kStatusColumn, ImportStatusColour(record.Status));
    item->setToolTip(kStatusColumn, record.Reason);
    lsvFoundSets->scrollToItem(item);
}

void TfrmImport::updateCounter() {
    // "3 / 5" stands for three importable records out of five found.
    lblFoundSetsCount->setText(
        QStringLiteral("%1 / %2").arg(m_pipeline->ImportableCount()).arg(m_pipeline->FoundCount()));
}

int TfrmImport::FoundCount() const {
    return m_pipeline->FoundCount();
}
int TfrmImport::ImportableCount() const {
    return m_pipeline->ImportableCount();
}
int TfrmImport::ImportedCount() const {
    return m_pipeline->ImportedCount();
}
int TfrmImport::RefusedCount() const {
    return m_pipeline->RefusedCount();
}
int TfrmImport::DiscardedCount() const {
    return m_pipeline->DiscardedCount();
}

// ---- Validating, building, executing ---------------------------------------------

void TfrmImport::agbStartClick() {
    // False means that the window was closed during validation, so nothing may be built. True does
    // not promise a valid record: with none left BuildSQL still runs, and the build's end handler
    // tells the user.
    if (Validate())
        BuildSQL();
}

bool TfrmImport::Validate() {
    SetInfo(2);
    // Each importable record counts three steps, of which validation takes one. Ten records give a
    // maximum of 30 and leave the bar at 10; if the importable count falls to eight, the maximum
    // becomes 24.
    setProgressMaximum(3 * m_pipeline->ImportableCount());
    setProgress(0);
    // From here on done() only notes a close request, because the events handled below can bring
    // one while the pipeline is still in its loop.
    m_validating = true;
    // The window keeps painting, a frame at a time rather than once per
    // record; no worker runs now that could be touched.
    ui::FrameClock frames;
    m_pipeline->Validate([&](int) {
        updateCounter();
        setProgressMaximum(3 * m_pipeline->ImportableCount());
        setProgress(prgMain->value() + 1);
        // User input is left waiting, so no button can start a second action in the middle of the
        // loop.
        if (frames.due())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Must be reset before close(), otherwise done() would put off the closing again.
    m_validating = false;
    if (m_closeAsked) {
        close();
        return false;
    }
    SetInfo(m_pipeline->ImportableCount() > 0 ? 4 : 3);
    return true;
}

void TfrmImport::BuildSQL() {
    // State 5 is stored, and CancelThread later recognises a build by it.
    SetInfo(5);
    try {
        m_pipeline->StartBuild();
    } catch (const db::DbError& error) {
        // The import's connection cannot start a transaction (lost, not attached again yet).
        db::logDbError(error);
        message(QStringLiteral("Keine Verbindung zur Datenbank"),
                QStringLiteral("Der Import kann nicht beginnen: die Datenbank ist nicht erreichbar."),
                MessageIcon::Warning);
        SetInfo(6);
        return;
    }
    // Comes after StartBuild, because the connection may have been attached anew by then, under
    // another attachment number.
    renewLock();
    agbSuspend->show();
}

// Moves the lock to the present connection when the database was attached again since locking: a
// lock set on attachment 41 is rewritten for 57, say. Without a lock of its own, or with the same
// number, it does nothing.
void TfrmImport::renewLock() {
    if (!m_lockSet || m_lockedOn == ImportDatabase.Database.attachmentNumber())
        return;
    try {
        db::Transaction transaction(ImportDatabase.Database);
        store::ImportLockHolder renewed = m_holder;
        renewed.attachment = store::SystemStore::currentAttachment(transaction);
        // The old holder finds the lock, the renewed one replaces it. m_holder follows only on
        // success, so that LockDB(false) looks for what is really stored.
        if (store::SystemStore::renewImportLock(transaction, m_holder, renewed))
            m_holder = renewed;
        transaction.commit();
        // An error skips this line, so the next build tries to renew the lock again.
        m_lockedOn = ImportDatabase.Database.attachmentNumber();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
}

void TfrmImport::Rollback(int index) {
    // Only a negative index rolls back, and then the whole import; 0 and above do nothing.
    if (index >= 0)
        return;
    SetInfo(10);
    m_pipeline->Discard();
    // State 10 is not stored, so m_infoState still names the state from before the rollback.
    SetInfo(m_infoState);
}

// Gives an empty text without problems, otherwise a block that ends in a blank line, so it can be
// put into the summary as it is.
QString TfrmImport::fileProblems() const {
    QStringList problems;
    for (const QString& problem : {m_pipeline->SplitProblem(), m_pipeline->BuildProblem()})
        if (!problem.isEmpty())
            problems << problem;
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Achtung: Der Import ist nicht vollständig.\n") + problems.join(QLatin1Char('\n')) +
           QStringLiteral("\n\n");
}

int TfrmImport::ask(const QString& title, const QString& text) {
    // Events are handled while the question is open, so the window may close meanwhile; callers
    // check m_closed before they act on the answer.
    ++m_questionsOpen;
    const int answer =
        sys::services().messageBox({title, text, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No});
    --m_questionsOpen;
    return answer;
}

void TfrmImport::OnImportThreadTerminateSQL() {
    agbSuspend->hide();
    agbResume->hide();
    m_paused = false;
    if (m_closed)
        return;
    if (m_pipeline->ImportableCount() <= 0) {
        message(QStringLiteral("Keine importierbaren Transfersätze"),
                QStringLiteral("Es befinden sich keine importierbaren Transfersätze in der Datei!\n"
                               "Die Datenbank wird auf ihren ürsprünglichen Stand zurückgesetzt."),
                MessageIcon::Information);
        Rollback(-1);
    } else {
        // The numbers are filled in before the problems are appended, so a percent sign in a
        // problem's text is not taken for a placeholder.
        const QString summary =
            QStringLiteral("Transfersätze in Datei:  %1\ndavon importiert:  %2\ndavon verweigert:  %3\n"
                           "davon fehlerhaft:  %4\n\n")
                .arg(m_pipeline->ImportableCount())
                .arg(m_pipeline->ImportedCount())
                .arg(m_pipeline->RefusedCount())
                .arg(m_pipeline->DiscardedCount()) +
            fileProblems() +
            QStringLiteral("Sie können nun den Importvorgang abschließen und die Änderungen\n"
                           "an der Datenbank übernehmen oder den Importvorgang rückgängig\n"
                           "machen. Die Datenbank wird dann auf ihren ürsprünglichen Stand\n"
                           "zurückgesetzt.\n\nMöchten sie die Änderungen übernehmen?");
        const int answer = ask(QStringLiteral("Änderungen Übernehmen"), summary);
        // Closed meanwhile (the program ends): the import has been rolled back.
        if (m_closed)
            return;
        // Only Yes keeps the changes; every other answer rolls back.
        if (answer == QMessageBox::Yes)
            KeepChanges();
        else
            Rollback(-1);
    }
    if (!m_closed)
        SetInfo(6);
}

void TfrmImport::KeepChanges() {
    QString why;
    // On failure the pipeline's reason opens the message, and neither the move nor the report
    // follows.
    if (!m_pipeline->Keep(&why)) {
        message(QStringLiteral("Änderungen Übernehmen"),
                why + QStringLiteral("\nDie Datenbank wird auf ihren ursprünglichen Stand zurückgesetzt."),
                MessageIcon::Warning);
        return;
    }
    core::TConfiguration configuration;
    configuration.Load();
    if (!m_pipeline->WholeFileImported()) {
        // A file read only in part stays where it is, so that it can be imported again.
    } else if (configuration.ImportStoragePath.trimmed().isEmpty()) {
        message(kMoveTitle,
                QStringLiteral("Die Import-Datei wird nicht verschoben: es ist kein Ablagepfad festgelegt.\n"
                               "Der Ablagepfad für den Import wird in den Einstellungen auf der Seite "
                               "\"Importpfade\" festgelegt."),
                MessageIcon::Information);
    } else {
        const int move =
            ask(kMoveTitle,
                QStringLiteral("Import-Datei nach \"%1\" verschieben?").arg(configuration.ImportStoragePath));
        if (m_closed)
            return;
        if (move == QMessageBox::Yes)
            MoveToArchive();
    }
    // The report is read from the log in the work folder, so it does not matter that the import
    // file may have been moved by now.
    if (!m_closed)
        ShowReport();
}

void TfrmImport::MoveToArchive() {
    core::TConfiguration configuration;
    configuration.Load();
    // The qualifier is needed because the member function of the same name hides the free one.
    const ArchiveMoveResult moved = exchange::MoveToArchive(m_importFile, configuration.ImportStoragePath);
    const auto failed = [](const QString& because) {
        message(kMoveTitle,
                QStringLiteral("Die Verschiebung der Import-Datei in den Ablagepfad ist fehlgeschlagen,\n") +
                    because,
                MessageIcon::Warning);
    };
    switch (moved.Result) {
    case ArchiveMove::Moved:
        message(kMoveTitle,
                QStringLiteral("Die Verschiebung der Import-Datei in den Ablagepfad war erfolgreich."),
                MessageIcon::Information);
        break;
    case ArchiveMove::NoFolderSet:
    case ArchiveMove::FolderMissing:
        message(kMoveTitle,
                QStringLiteral("Die Import-Datei kann nicht in die Ablage verschoben werden,\n"
                               "der in den Klarion-Einstellungen definierte Pfad nicht existiert."),
                MessageIcon::Warning);
        break;
    case ArchiveMove::SameFolder:
        failed(QStringLiteral("da sich der Ablagepfad nicht vom Quellpfad unterscheidet."));
        break;
    case ArchiveMove::CopyFailed:
        failed(QStringLiteral("da die Datei nicht in den Ablagepfad kopiert werden konnte."));
        break;
    // Here the copy already exists and only the original could not be deleted, so the message
    // names the copy.
    case ArchiveMove::SourceKept:
        failed(QStringLiteral("da die Import-Datei nicht aus dem Quellpfad gelöscht werden konnte.\n"
                              "Sie liegt nun auch als \"%1\" in der Ablage.")
                   .arg(QDir::toNativeSeparators(moved.Target)));
        break;
    }
}

void TfrmImport::ShowReport() {
    QFile log(m_pipeline->WorkFolder() + QStringLiteral("/log.txt"));
    // Without a readable log there is neither a report nor a message; the changes are already kept
    // at this point.
    if (!log.open(QIODevice::ReadOnly))
        return;
    // The split takes both line end characters: a carriage return left behind would keep the
    // change notes from matching, since they are compared as whole lines.
    QStringList lines = text::decode(text::Charset::Win1252, log.readAll()).split(QStringLiteral("\r\n"));
    std::vector<ImportReportRow> rows;
    try {
        rows = ReadImportReportRows(lines, m_pipeline->KeptRecords());
    } catch (const std::invalid_argument&) {
        // A sludge flag that is no whole number costs only the report, not the import.
        return;
    }
    core::TReports runner;
    // Only the result 1 counts as prepared; without rows it is 0 and no viewer opens. The runner
    // is a local object, so the viewer must be done with it when it returns.
    if (PrepareImportReport(runner, txtImportFile->text(), rows) == 1 && ReportViewer)
        ReportViewer(runner);
}

// ---- Pause, resume, cancel, close --------------------------------------------------

bool TfrmImport::WorkerRunning() const {
    return m_pipeline->Running();
}

void TfrmImport::agbSuspendClick() {
    // Only asks for the pause; while splitting, OnSetFound carries it out. State 9 disables start,
    // file choice and closing until then.
    m_paused = true;
    SetInfo(9);
}

void TfrmImport::agbResumeClick() {
    m_pipeline->Resume();
    m_paused = false;
    // Leads back to the stored state, which neither 9 nor 7 has overwritten.
    SetInfo(kInfoResume);
}

void TfrmImport::CancelThread() {
    // States 1 and 5 disable the file and close buttons, so their handlers meet a live worker only
    // when it is paused.
    if (!m_paused)
        return;
    const bool building = m_infoState == 5;
    SetInfo(9);
    // A held builder ends and its end handler asks about the records done so far.
    if (building) {
        m_pipeline->Cancel();
        m_paused = false;
        return;
    }
    // A split has no database changes to ask about, so it is simply stopped and the window returns
    // to its first state.
    m_pipeline->Stop();
    m_paused = false;
    SetInfo(0);
}

void TfrmImport::agbSchliessenClick() {
    CancelThread();
    close();
}

void TfrmImport::agbHilfeClick() {
    core::ShellOpen(sys::programPath(QStringLiteral("daten/help/export.html")));
}

void TfrmImport::agbDruckenClick() {
    m_main.TakeScreenShot(this);
}

// ---- Status display -----------------------------------------------------------------

void TfrmImport::SetInfo(int state) {
    // Handled first because ImportInfoState throws for state 8. The inner call cannot come back
    // here: only states marked as stored get into m_infoState, and 8 is none of them.
    if (state == kInfoResume) {
        agbResume->hide();
        agbSuspend->show();
        SetInfo(m_infoState);
        return;
    }
    const InfoPanel& info = ImportInfoState(state);
    redInfo->clear();
    // Makes four text blocks: headline, empty line, line1 and line2. FormatInfo addresses them as
    // 0 to 3.
    redInfo->setPlainText(info.headline + QStringLiteral("\n\n") + info.line1 + QLatin1Char('\n') +
                          info.line2);
    FormatInfo(kindIndex(info.kind), info.textColour);
    // A value that is not set leaves the button alone; that is how a visible pause button survives
    // the change to state 9.
    const auto apply = [](QWidget* widget, const std::optional<bool>& value, void (QWidget::*set)(bool)) {
        if (value)
            (widget->*set)(*value);
    };
    apply(agbStart, info.buttons.startEnabled, &QWidget::setEnabled);
    apply(cmdImportFile, info.buttons.fileEnabled, &QWidget::setEnabled);
    apply(agbSchliessen, info.buttons.closeEnabled, &QWidget::setEnabled);
    apply(agbSuspend, info.buttons.suspendVisible, &QWidget::setVisible);
    apply(agbResume, info.buttons.resumeVisible, &QWidget::setVisible);
    if (info.progressToEnd)
        setProgress(prgMain->maximum());
    if (info.stored)
        m_infoState = state;
    // Painted at once, because validation or a rollback may follow directly and hold up the event
    // loop.
    repaint();
}

void TfrmImport::FormatInfo(int kind, const QColor& textColour) {
    static const QColor headlineColours[] = {QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0xff),
                                             QColor(0xff, 0x00, 0x00)};
    QTextDocument* document = redInfo->document();
    // Selects one block and formats it. The block format is needed for the empty gap line, which
    // has no characters for mergeCharFormat to act on.
    const auto formatLine = [document](int line, const QTextCharFormat& format) {
        QTextCursor cursor(document->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeBlockCharFormat(format);
        cursor.mergeCharFormat(format);
    };
    QTextCharFormat headline;
    headline.setForeground(headlineColours[kind]);
    headline.setFontWeight(QFont::Bold);
    formatLine(0, headline);
    QTextCharFormat gap;
    gap.setFontPointSize(3); // a narrow gap of about 4 pixels
    formatLine(1, gap);
    QTextCharFormat text;
    text.setForeground(textColour);
    text.setFontItalic(true);
    formatLine(2, text);
    formatLine(3, text);

    const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxWarning};
    imgInfo->setPixmap(style()->standardIcon(icons[kind]).pixmap(32, 32));
    if (static_cast<InfoKind>(kind) == InfoKind::Information) {
        // The timer may be stopped just while the icon is hidden, so the icon is shown explicitly.
        tmrIcon->stop();
        imgInfo->show();
    } else {
        tmrIcon->start();
    }
}

void TfrmImport::tmrIconTimer() {
    imgInfo->setVisible(!imgInfo->isVisible());
}

void TfrmImport::setProgressMaximum(int maximum) {
    prgMain->setMaximum(std::max(maximum, 0));
    // Qt resets the bar when its value lies outside the new range. Setting the value again brings
    // it back to at least 0 and fits the colour to the new share.
    setProgress(prgMain->value());
}

void TfrmImport::setProgress(int position) {
    // The upper bound must not be below 0, which setProgressMaximum ensures. A position of 12 with
    // a maximum of 9 becomes 9.
    prgMain->setValue(std::clamp(position, 0, prgMain->maximum()));
    const ProgressColours colours = ImportProgressColours(prgMain->value(), prgMain->maximum());
    // The light colour (to) lies at the top and the strong one (from) at the bottom, so the two
    // are passed in reverse order.
    prgMain->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 %1, stop:1 %2); }")
            .arg(colourName(colours.to), colourName(colours.from)));
}

} // namespace k4::exchange
