#include "uFormImport.h"

#include "exchange/import/ImportReport.h"
#include "exchange/import/ImportStatusDisplay.h"
#include "exchange/import/uImport.h"
#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportSet_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uAssociationCodeMap.h"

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
#include "platform/ui/NamedWidgets.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/zip/ZipArchive.h"
#include "store/ImportStore.h"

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
    return static_cast<int>(kind);
}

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
                         panel->setMinimumSize(needed.expandedTo(panel->minimumSize()));
                     });
}

} // namespace

TfrmImport::TfrmImport(core::TfrmMain& main)
    : QDialog(&main)
    , m_main(main) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmImport"));
    m_main.ImportOpen = true;
    ReportViewer = [](core::TReports& runner) { runner.ShowReport(); };
    buildForm();
    ImportDatabase.Connect(4, core::DatabaseConnectString());
    SetInfo(0);
}

TfrmImport::~TfrmImport() {
    stopWorkers();
    if (m_lockSet)
        LockDB(false);
    m_main.ImportOpen = false;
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
    if (!ImportDatabase.Connected) {
        core::ShowDialog(
            QStringLiteral("Keine Verbindung zur Datenbank"),
            QStringLiteral("Die Verbindung zur Datenbank für den Import konnte nicht hergestellt "
                           "werden.\n\nDer Import wird geschlossen."),
            core::kOkButton);
        close();
        return;
    }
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
    if (!m_closed) {
        m_closed = true;
        stopWorkers();
        core::TConfiguration configuration;
        configuration.Load();
        configuration.ImportX = QString::number(x());
        configuration.ImportY = QString::number(y());
        configuration.Save();
        m_main.ImportOpen = false;
    }
    QDialog::done(result);
}

// ---- Lock and repair -------------------------------------------------------------

int TfrmImport::LockDB(bool lock) {
    try {
        if (lock) {
            db::Transaction count(ImportDatabase.Database);
            const int connections = store::CountApplicationConnections(count);
            count.commit();
            if (connections != 1)
                return -1;
        }
        db::Transaction transaction(ImportDatabase.Database);
        store::SetImportLock(transaction, lock);
        transaction.commit();
        m_lockSet = lock;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        if (lock)
            return -1;
    }
    return 0;
}

void TfrmImport::FixDB() {
    try {
        db::Transaction transaction(ImportDatabase.Database);
        store::ReplaceOldAssociationCodes(transaction, AssociationCodeMap::entries());
        transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
}

// ---- Choosing and splitting ----------------------------------------------------

void TfrmImport::cmdImportFileClick() {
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

void TfrmImport::AnalyseAndSplit(const QString& file) {
    stopWorkers();
    Splitter.reset();
    Builder.reset();
    m_importFile = file;
    SetInfo(1);
    lsvFoundSets->clear();
    FoundRecords.clear();
    m_kept.clear();
    m_foundCount = m_importableCount = m_refusedCount = 0;
    updateCounter();
    setProgressMaximum(0);
    setProgress(0);

    CreateImportFolders();
    DeleteFilesByMask(ImportFolder() + QLatin1Char('/'), QStringLiteral("*.xml"));
    // The list is written under its fixed name into the work folder, whatever the archive names.
    QString why;
    const QString listFile = ImportFolder() + QLatin1Char('/') + kEntryName;
    if (!zip::extractEntry(file, kEntryName, listFile, &why)) {
        qCWarning(db::lcDatabase).noquote() << "import file not unpacked:" << why;
        message(
            QStringLiteral("Import-Datei nicht lesbar"),
            QStringLiteral("Die Datei \"%1\" ist kein lesbares Zip-Archiv oder enthält keine Transferliste "
                           "\"%2\".")
                .arg(QFileInfo(file).fileName(), kEntryName),
            MessageIcon::Warning);
        SetInfo(3);
        return;
    }

    m_roots.clear();
    m_roots.push_back(std::make_unique<TImportSet_Klarion4>(0));
    m_roots.push_back(std::make_unique<TImportSet_Klarion4>(1));
    Splitter = std::make_unique<TImportSAX>();
    for (const auto& root : m_roots)
        Splitter->AddSupportedType({root->ElementName, root->Version, root->MustValidate});
    Splitter->SetFoundCallback([this] { OnSetFound(); });
    Splitter->Thread().onError = [](std::exception_ptr error) {
        qCWarning(db::lcDatabase).noquote() << "split ended:" << thread::describe(error);
    };
    Splitter->Thread().onFinished = [this] { logged([this] { OnImportThreadTerminateSAX(); }); };
    Splitter->SplitFolder = SplitFolder();
    Splitter->ListFile = listFile;
    Splitter->Start();
    agbSuspend->show();
}

void TfrmImport::OnSetFound() {
    const TImportSetRecord record = Splitter->CurrentRecord();
    ++m_foundCount;
    FoundRecords.push_back(record);
    addRow(record);
    if (record.Accepted)
        ++m_importableCount;
    updateCounter();
    if (m_paused) {
        Splitter->Thread().pause();
        SetInfo(7);
    }
}

void TfrmImport::OnImportThreadTerminateSAX() {
    if (m_paused && Splitter && Splitter->Thread().isCancelled())
        return;
    // A pause asked for after the last record has nothing left to hold.
    m_paused = false;
    agbResume->hide();
    SetInfo(m_importableCount <= 0 ? 3 : 4);
}

void TfrmImport::addRow(const TImportSetRecord& record) {
    auto* item = new QTreeWidgetItem(lsvFoundSets);
    item->setText(0, QString::number(m_foundCount));
    item->setText(1, rowType(record.ElementName));
    item->setText(2, record.Version);
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setTextAlignment(kStatusColumn, Qt::AlignCenter);
    setStatus(m_foundCount - 1, record.Accepted
                                    ? (record.MustValidate ? status::kWaitValidation : status::kWaitImport)
                                    : status::kUnsupported);
}

void TfrmImport::setStatus(int row, const QString& text) {
    QTreeWidgetItem* item = lsvFoundSets->topLevelItem(row);
    if (!item)
        return;
    item->setText(kStatusColumn, text);
    item->setForeground(kStatusColumn, ImportStatusColour(text));
    lsvFoundSets->scrollToItem(item);
}

QString TfrmImport::status(int row) const {
    const QTreeWidgetItem* item = lsvFoundSets->topLevelItem(row);
    return item ? item->text(kStatusColumn) : QString();
}

void TfrmImport::updateCounter() {
    lblFoundSetsCount->setText(QStringLiteral("%1 / %2").arg(m_importableCount).arg(m_foundCount));
    lblFoundSetsCount->repaint();
}

// ---- Validating, building, executing ---------------------------------------------

void TfrmImport::agbStartClick() {
    Validate();
    BuildSQL();
}

void TfrmImport::Validate() {
    SetInfo(2);
    setProgressMaximum(3 * m_importableCount);
    setProgress(0);
    const xml::SchemaValidator schema(sys::programPath(kSchemaFile), text::Charset::Iso8859_15);
    for (int row = 0; row < lsvFoundSets->topLevelItemCount(); ++row) {
        if (status(row) == status::kWaitValidation) {
            setStatus(row, status::kValidating);
            lsvFoundSets->repaint();
            const bool valid =
                schema.isUsable() &&
                schema.validateFile(FoundRecords[static_cast<std::size_t>(row)].SplitFile).valid;
            if (valid) {
                setStatus(row, status::kWaitImport);
            } else {
                setStatus(row, status::kInvalid);
                FoundRecords[static_cast<std::size_t>(row)].Accepted = false;
                --m_importableCount;
                updateCounter();
                setProgressMaximum(3 * m_importableCount);
            }
        }
        setProgress(prgMain->value() + 1);
        // The window keeps painting; no worker runs now that could be touched.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    SetInfo(m_importableCount > 0 ? 4 : 3);
}

void TfrmImport::BuildSQL() {
    SetInfo(5);
    if (m_roots.empty())
        return;
    Builder = std::make_unique<TImport>();
    for (const auto& root : m_roots)
        Builder->AddSet(*root);
    Builder->Records = &FoundRecords;
    Builder->Database = &ImportDatabase;
    Builder->WorkFolder = ImportFolder();
    Builder->OnImportRecordDone = [this] { OnImportRecordDone(); };
    Builder->Thread().onError = [](std::exception_ptr error) {
        qCWarning(db::lcDatabase).noquote() << "statement building ended:" << thread::describe(error);
    };
    Builder->Thread().onFinished = [this] { logged([this] { OnImportThreadTerminateSQL(); }); };
    m_importedCount = m_discardedCount = 0;
    m_kept.clear();
    ImportDatabase.Transaction.start();
    Builder->Start();
    agbSuspend->show();
}

void TfrmImport::OnImportRecordDone() {
    setProgress(prgMain->value() + 1);
    const int index = Builder->CurrentRecordIndex;
    const unsigned char outcome = Builder->Outcome;
    if (outcome == ImportOutcomeComplete) {
        setStatus(index, status::kPrepared);
    } else if (outcome == ImportOutcomeRefused) {
        setStatus(index, status::kRefused);
        ++m_refusedCount;
    }
    ExecSQL(index, outcome);
    setProgress(prgMain->value() + 1);
    if (m_paused) {
        Builder->Thread().pause();
        SetInfo(7);
    }
}

void TfrmImport::ExecSQL(int index, unsigned char outcome) {
    switch (ExecuteImportRecord(ImportDatabase, index, outcome, Builder->RecordStatements())) {
    case ImportRecordResult::Imported:
        setStatus(index, status::kImported);
        ++m_importedCount;
        m_kept.insert(index);
        break;
    case ImportRecordResult::Discarded:
        // The savepoint has taken the record back.
        setStatus(index, status::kDiscarded);
        ++m_discardedCount;
        break;
    case ImportRecordResult::Refused:
        break;
    }
}

void TfrmImport::Rollback(int index) {
    if (index >= 0) {
        setStatus(index, status::kDiscarded);
        ++m_discardedCount;
        m_kept.erase(index);
        return;
    }
    SetInfo(10);
    try {
        if (ImportDatabase.Transaction.isActive())
            ImportDatabase.Transaction.rollback();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
    for (int row = 0; row < lsvFoundSets->topLevelItemCount(); ++row) {
        setStatus(row, status::kDiscarded);
        ++m_discardedCount;
    }
    m_kept.clear();
    SetInfo(m_infoState);
}

void TfrmImport::OnImportThreadTerminateSQL() {
    agbSuspend->hide();
    agbResume->hide();
    m_paused = false;
    if (m_importableCount <= 0) {
        message(QStringLiteral("Keine importierbaren Transfersätze"),
                QStringLiteral("Es befinden sich keine importierbaren Transfersätze in der Datei!\n"
                               "Die Datenbank wird auf ihren ürsprünglichen Stand zurückgesetzt."),
                MessageIcon::Information);
        Rollback(-1);
    } else {
        const QString summary =
            QStringLiteral("Transfersätze in Datei:  %1\ndavon importiert:  %2\ndavon verweigert:  %3\n"
                           "davon fehlerhaft:  %4\n\n")
                .arg(m_importableCount)
                .arg(m_importedCount)
                .arg(m_refusedCount)
                .arg(m_discardedCount) +
            QStringLiteral("Sie können nun den Importvorgang abschließen und die Änderungen\n"
                           "an der Datenbank übernehmen oder den Importvorgang rückgängig\n"
                           "machen. Die Datenbank wird dann auf ihren ürsprünglichen Stand\n"
                           "zurückgesetzt.\n\nMöchten sie die Änderungen übernehmen?");
        const int answer =
            sys::services().messageBox({QStringLiteral("Änderungen Übernehmen"), summary,
                                        MessageIcon::Question, QMessageBox::Yes | QMessageBox::No});
        if (answer == QMessageBox::Yes)
            KeepChanges();
        else
            Rollback(-1);
    }
    SetInfo(6);
}

void TfrmImport::KeepChanges() {
    try {
        ImportDatabase.Transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        message(QStringLiteral("Änderungen Übernehmen"),
                QStringLiteral("Die Datenbank hat die Änderungen nicht angenommen.\n"
                               "Die Datenbank wird auf ihren ursprünglichen Stand zurückgesetzt."),
                MessageIcon::Warning);
        Rollback(-1);
        return;
    }
    FixDB();
    core::TConfiguration configuration;
    configuration.Load();
    const int move = sys::services().messageBox(
        {kMoveTitle,
         QStringLiteral("Import-Datei nach \"%1\" verschieben?").arg(configuration.ImportStoragePath),
         MessageIcon::Question, QMessageBox::Yes | QMessageBox::No});
    if (move == QMessageBox::Yes)
        MoveToArchive();
    ShowReport();
}

void TfrmImport::MoveToArchive() {
    core::TConfiguration configuration;
    configuration.Load();
    const QString storage = configuration.ImportStoragePath;
    const auto failed = [](const QString& because) {
        message(kMoveTitle,
                QStringLiteral("Die Verschiebung der Import-Datei in den Ablagepfad ist fehlgeschlagen,\n") +
                    because,
                MessageIcon::Warning);
    };
    if (storage.isEmpty() || !QFileInfo(storage).isDir()) {
        message(kMoveTitle,
                QStringLiteral("Die Import-Datei kann nicht in die Ablage verschoben werden,\n"
                               "der in den Klarion-Einstellungen definierte Pfad nicht existiert."),
                MessageIcon::Warning);
        return;
    }
    const QFileInfo source(m_importFile);
    if (QFileInfo(storage).canonicalFilePath() == source.canonicalPath()) {
        failed(QStringLiteral("da sich der Ablagepfad nicht vom Quellpfad unterscheidet."));
        return;
    }
    const QString target = QDir(storage).filePath(source.fileName());
    if (!core::CopyFileKeepDate(source.absoluteFilePath(), target)) {
        failed(QStringLiteral("da die Datei nicht in den Ablagepfad kopiert werden konnte."));
        return;
    }
    if (!QFile::remove(source.absoluteFilePath())) {
        failed(QStringLiteral("da die Import-Datei nicht aus dem Quellpfad gelöscht werden konnte."));
        return;
    }
    message(kMoveTitle,
            QStringLiteral("Die Verschiebung der Import-Datei in den Ablagepfad war erfolgreich."),
            MessageIcon::Information);
}

void TfrmImport::ShowReport() {
    QFile log(ImportFolder() + QStringLiteral("/log.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return;
    QStringList lines = text::decode(text::Charset::Win1252, log.readAll()).split(QStringLiteral("\r\n"));
    std::vector<ImportReportRow> rows;
    try {
        rows = ReadImportReportRows(lines, m_kept);
    } catch (const std::invalid_argument&) {
        return;
    }
    core::TReports runner;
    if (PrepareImportReport(runner, txtImportFile->text(), rows) == 1 && ReportViewer)
        ReportViewer(runner);
}

// ---- Pause, resume, cancel, close --------------------------------------------------

bool TfrmImport::WorkerRunning() const {
    const auto running = [](thread::Worker& worker) { return worker.isStarted() && !worker.isFinished(); };
    return (Splitter && running(Splitter->Thread())) || (Builder && running(Builder->Thread()));
}

void TfrmImport::agbSuspendClick() {
    m_paused = true;
    SetInfo(9);
}

void TfrmImport::agbResumeClick() {
    if (m_infoState == 1 && Splitter)
        Splitter->Thread().resume();
    else if (m_infoState == 5 && Builder)
        Builder->Thread().resume();
    m_paused = false;
    SetInfo(kInfoResume);
}

void TfrmImport::CancelThread() {
    if (!m_paused)
        return;
    SetInfo(9);
    stopWorkers();
    m_paused = false;
    SetInfo(0);
}

void TfrmImport::stopWorkers() {
    if (Splitter && Splitter->Thread().isStarted() && !Splitter->Thread().isFinished()) {
        Splitter->Cancel();
        Splitter->Thread().cancel();
        Splitter->Thread().wait();
    }
    if (Builder && Builder->Thread().isStarted() && !Builder->Thread().isFinished()) {
        // The end handler asks about the records executed so far.
        Builder->Cancel();
        Builder->Thread().wait();
    }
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
    if (state == kInfoResume) {
        agbResume->hide();
        agbSuspend->show();
        SetInfo(m_infoState);
        return;
    }
    const InfoPanel& info = ImportInfoState(state);
    redInfo->clear();
    redInfo->setPlainText(info.headline + QStringLiteral("\n\n") + info.line1 + QLatin1Char('\n') +
                          info.line2);
    FormatInfo(kindIndex(info.kind), info.textColour);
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
    repaint();
}

void TfrmImport::FormatInfo(int kind, const QColor& textColour) {
    static const QColor headlineColours[] = {QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0xff),
                                             QColor(0xff, 0x00, 0x00)};
    QTextDocument* document = redInfo->document();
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
    setProgress(prgMain->value());
}

void TfrmImport::setProgress(int position) {
    prgMain->setValue(std::clamp(position, 0, prgMain->maximum()));
    const ProgressColours colours = ImportProgressColours(prgMain->value(), prgMain->maximum());
    prgMain->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 %1, stop:1 %2); }")
            .arg(colourName(colours.to), colourName(colours.from)));
}

} // namespace k4::exchange
