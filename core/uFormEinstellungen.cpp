/*
 * Lets the user edit the program's settings while holding the settings lock, and writes them to
 * two places: the configuration through TConfiguration and the backup reminder in the database.
 * The constructor builds and fills the pages, but the lock is taken at the first showEvent;
 * m_holdsLock then decides whether WriteForm writes at all. The save button and closing both go
 * through saveAndTellFailure. Closing saves in FormCloseQuery and releases the lock later in
 * FormClose, so the lock still covers that last save.
 */
#include "uFormEinstellungen.h"

#include "uConfig.h"
#include "uFormDialog.h"
#include "uLocks.h"
#include "uMain.h"
#include "uMisc.h"
#include "uSystemSettings.h"

#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace k4::core {

namespace {

// The holder text of a free lock, compared in takeLockOrOpenReadOnly. The data-lock window has its
// own constant of the same value, and the two have to agree.
const QString kFree = QStringLiteral("-");

// Ties one spin box to the setting it edits. The settings are texts, hence the pointer to a
// QString member; FillForm turns the text into a number and writtenText supplies the text to
// store.
struct MainSpinDef {
    const char* name;
    const char* caption;
    const char* hint;
    int minimum, maximum;
    QString TConfiguration::*setting;
};
// The order matters beyond this table: buildMainWindowPage assigns asbMainX to asbHeight by index,
// and agbWerteUebernehmenClick supplies left, top, width and height in the same sequence. A new
// row has to be matched in both.
const std::array<MainSpinDef, 4> kMainSpins{{
    {"asbMainX", "X-Koord. d. Hauptfensters", "X-Koordinate des Hauptfensters", 0, 1024,
     &TConfiguration::MainX},
    {"asbMainY", "Y-Koord. d. Hauptfensters", "Y-Koordinate des Hauptfensters", 0, 1024,
     &TConfiguration::MainY},
    {"asbWidth", "Breite des Hauptfensters", "Breite des Hauptfensters", 768, 2560,
     &TConfiguration::MainWidth},
    {"asbHeight", "Höhe des Hauptfensters", "Höhe des Hauptfensters", 560, 2048, &TConfiguration::MainHeight},
}};

// The child windows' stored places that "Zurücksetzen" moves to the corner;
// the evaluation window keeps its place.
const std::array<QString TConfiguration::*, 12> kChildOrigins{
    &TConfiguration::AnlagenX,       &TConfiguration::AnlagenY,       &TConfiguration::WartungenX,
    &TConfiguration::WartungenY,     &TConfiguration::SucheX,         &TConfiguration::SucheY,
    &TConfiguration::EinstellungenX, &TConfiguration::EinstellungenY, &TConfiguration::ImportX,
    &TConfiguration::ImportY,        &TConfiguration::DatensperrungX, &TConfiguration::DatensperrungY};

// Relative to the program folder; programPath completes them when the files are deleted.
const std::array<const char*, 2> kScreenshotFiles{"daten/img/RavekScreenShotHost.bmp",
                                                  "daten/img/RavekScreenShotClient.bmp"};

// The folder the "Standard" buttons put in: the root of the file system.
const QString kStandardFolder = QStringLiteral("/");

// Writes the form that FillForm tests for with "1". ReturnToPosition does not use it, as that
// setting holds "Enabled" or "Disabled".
QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption) {
    auto* result = new QCheckBox(caption, parent);
    result->setObjectName(name);
    return result;
}

void showOk(const QString& title, const QString& text) {
    ShowDialog(title, text, kOkButton);
}

} // namespace

TfrmEinstellungen::TfrmEinstellungen(TfrmMain& main)
    : MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Einstellungen")),
                      .positionName = QStringLiteral("Einstellungen"),
                      .helpPage = QStringLiteral("einstellungen.html"),
                      .helpHint = QStringLiteral("Hilfe zu Einstellungen"),
                      .clientSize = QSize(441, 357)})
    , m_main(main) {
    setObjectName(QStringLiteral("frmEinstellungen"));
    // The body paints its own grey-blue over the frame. openReadOnly switches this filling off
    // again, which makes the read-only state visible.
    body()->setAutoFillBackground(true);
    QPalette look = body()->palette();
    look.setColor(QPalette::Window, QColor(180, 187, 197));
    body()->setPalette(look);
    // Set for as long as the window exists; FormClose resets it.
    m_main.EinstellungenOpen = true;

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(ui::boldHeadline(QStringLiteral("Einstellungen"), body()));

    apcEinstellungen = new k4::ui::PageControl(body());
    apcEinstellungen->setObjectName(QStringLiteral("apcEinstellungen"));
    apcEinstellungen->addTab(buildGeneralPage(), QStringLiteral(" Allgemein "));
    apcEinstellungen->addTab(buildMainWindowPage(), QStringLiteral(" Hauptfenster "));
    apcEinstellungen->addTab(buildChildWindowPage(), QStringLiteral(" Unterfenster "));
    apcEinstellungen->addTab(buildPathsPage(), QStringLiteral(" Importpfade "));
    apcEinstellungen->addTab(buildScreenshotPage(), QStringLiteral(" Screenshots "));
    layout->addWidget(apcEinstellungen);

    // Carried without being shown.
    chkMaximiert =
        checkBox(body(), QStringLiteral("chkMaximiert"), QStringLiteral("Hauptfenster maximiert anzeigen"));
    // The hidden box still takes part in loading and saving: FillForm sets it from Maximized and
    // WriteForm writes it back, so the setting survives a save although nobody can change it here.
    chkMaximiert->hide();
    connect(chkMaximiert, &QCheckBox::toggled, this, [this](bool checked) { chkMaximiertClick(checked); });
    chkScreenshot = checkBox(
        body(), QStringLiteral("chkScreenshot"),
        QStringLiteral("Screenshots berücksichtigen nur das zur Zeit aktive Unterfenster von Ravek"));
    // Carries MDIClient from FillForm to WriteForm in the same way.
    chkScreenshot->hide();

    auto* lockRow = new QHBoxLayout;
    auto* lockCaption = new QLabel(QStringLiteral("IP-Adresse"), body());
    aedIPAdresse = new QLineEdit(body());
    aedIPAdresse->setObjectName(QStringLiteral("aedIPAdresse"));
    aedIPAdresse->setReadOnly(true);
    lockRow->addWidget(lockCaption);
    lockRow->addWidget(aedIPAdresse);
    layout->addLayout(lockRow);
    // The row is visible only with the debug switch, but the field is needed without it too:
    // takeLockOrOpenReadOnly reads the lock's holder from its text.
    lockCaption->setVisible(DebugSwitchOn());
    aedIPAdresse->setVisible(DebugSwitchOn());

    agbSpeichern = ui::namedButton(QStringLiteral("agbSpeichern"), QStringLiteral("S&peichern"),
                                   QStringLiteral("Formulardaten speichern"), body());
    agbEinlesen = ui::namedButton(
        QStringLiteral("agbEinlesen"), QStringLiteral("&Einlesen"),
        QStringLiteral("Diese Daten aus den gespeicherten Einstellungen neu einlesen"), body());
    agbSchliessen = ui::namedButton(QStringLiteral("agbSchliessen"), QStringLiteral("&Schließen"),
                                    QStringLiteral("Fenster schließen"), body());
    agbSchliessen->setDefault(true);
    agbSpeichern->setEnabled(false); // until the lock is taken
    for (QPushButton* each : {agbSpeichern, agbEinlesen, agbSchliessen})
        buttonBar()->addWidget(each);
    connect(agbSpeichern, &QPushButton::clicked, this,
            k4::db::silently([this](bool) { saveAndTellFailure(); }));
    // Reading again replaces unsaved edits with the stored values. It also refreshes the holder's
    // address but neither takes nor releases the lock.
    connect(agbEinlesen, &QPushButton::clicked, this, k4::db::silently([this](bool) { FillForm(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, &QWidget::close);

    apcEinstellungen->setCurrentIndex(0);
    // Has to be done before the window is first shown, because FormShow judges the lock by the
    // holder filled in here. If the reading fails before that, the field stays empty, which is
    // neither "-" nor the workstation's own address, and the window opens read-only.
    k4::db::guarded([this] { FillForm(); });
}

QWidget* TfrmEinstellungen::buildGeneralPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    chkDBSicherung =
        checkBox(page, QStringLiteral("chkDBSicherung"),
                 QStringLiteral("Regelmäßige Aufforderung für Benutzer, die Datenbank zu sichern"));
    chkDBSicherung->setToolTip(
        QStringLiteral("Alle 4 Wochen gibt es bei Ravek 3.0 eine Aufforderung zum Sichern der Datenbank"));
    layout->addWidget(chkDBSicherung);
    layout->addStretch();
    return page;
}

QWidget* TfrmEinstellungen::buildMainWindowPage() {
    auto* page = new QWidget(body());
    auto* layout = new QFormLayout(page);
    for (std::size_t i = 0; i < kMainSpins.size(); ++i) {
        const MainSpinDef& def = kMainSpins[i];
        auto* spin = new k4::ui::SpinEdit(page);
        spin->setObjectName(QString::fromLatin1(def.name));
        spin->setDecimals(0);
        spin->setAllowEmpty(false);
        spin->setRange(def.minimum, def.maximum);
        spin->setToolTip(QString::fromUtf8(def.hint));
        layout->addRow(QString::fromUtf8(def.caption), spin);
        // Box i belongs to row i of kMainSpins. FillForm and WriteForm walk both arrays with one
        // index and rely on this.
        m_mainSpins[i].field = spin;
    }
    // Second names for the same four boxes, so that agbWerteAnwendenClick can address them singly.
    asbMainX = m_mainSpins[0].field;
    asbMainY = m_mainSpins[1].field;
    asbWidth = m_mainSpins[2].field;
    asbHeight = m_mainSpins[3].field;
    agbWerteUebernehmen = ui::namedButton(QStringLiteral("agbWerteUebernehmen"), QStringLiteral("Übernehmen"),
                                          QStringLiteral("Aktuelle Koordinaten und Größen übernehmen"), page);
    agbWerteAnwenden = ui::namedButton(QStringLiteral("agbWerteAnwenden"), QStringLiteral("Anwenden"),
                                       QStringLiteral("Koordinaten und Größen jetzt anwenden"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(agbWerteUebernehmen);
    buttons->addWidget(agbWerteAnwenden);
    layout->addRow(buttons);
    // Both buttons work on the boxes and the main window without the database, so they need no
    // database wrapper.
    connect(agbWerteUebernehmen, &QPushButton::clicked, this, [this] { agbWerteUebernehmenClick(); });
    connect(agbWerteAnwenden, &QPushButton::clicked, this, [this] { agbWerteAnwendenClick(); });
    return page;
}

QWidget* TfrmEinstellungen::buildChildWindowPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    chkUnterfensterPosition =
        checkBox(page, QStringLiteral("chkUnterfensterPosition"),
                 QStringLiteral("Unterfenster 'merken' sich ihre Position innerhalb des Hauptfensters"));
    agbUnterfensterZuruecksetzen = ui::namedButton(
        QStringLiteral("agbUnterfensterZuruecksetzen"), QStringLiteral("Zurücksetzen"),
        QStringLiteral("Alle Unterfenster erscheinen wieder in der linken oberen Ecke"), page);
    layout->addWidget(chkUnterfensterPosition);
    layout->addWidget(agbUnterfensterZuruecksetzen, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(agbUnterfensterZuruecksetzen, &QPushButton::clicked, this,
            [this] { agbUnterfensterZuruecksetzenClick(); });
    return page;
}

// Builds one caption, field and button row for a folder. The field is the return value, and the
// "Standard" button comes back through the reference so that the caller can name it.
QLineEdit* TfrmEinstellungen::addFolderRow(QWidget* page, const QString& caption, const QString& hint,
                                           const QString& chooserTitle, QPushButton*& standardButton) {
    // The cast is unchecked, so the page must already have a QVBoxLayout as its layout;
    // buildPathsPage creates it before the first call.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(new QLabel(caption, page));
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(page);
    field->setToolTip(hint);
    auto* browse =
        ui::namedButton(QString(), QStringLiteral("Durchsuchen..."), QStringLiteral("Pfad auswählen"), page);
    standardButton =
        ui::namedButton(QString(), QStringLiteral("Standard"), QStringLiteral("Standardpfad"), page);
    row->addWidget(field);
    row->addWidget(browse);
    row->addWidget(standardButton);
    layout->addLayout(row);
    // The field pointer and the title are captured by value because the function has long returned
    // when the button is clicked.
    connect(browse, &QPushButton::clicked, this, [field, chooserTitle] {
        // The chooser is given the folder now in the field. An empty answer means that no folder
        // was chosen, and the field keeps its text.
        const QString folder = k4::sys::services().existingFolder({chooserTitle, field->text(), {}, {}, {}});
        if (!folder.isEmpty())
            field->setText(folder);
    });
    connect(standardButton, &QPushButton::clicked, this, [field] { field->setText(kStandardFolder); });
    return field;
}

QWidget* TfrmEinstellungen::buildPathsPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Standardpfade für Klarion 4.0"), page));
    adeImportpfad = addFolderRow(page, QStringLiteral("Importpfad"), QStringLiteral("Importpfad eingeben"),
                                 QStringLiteral("Standard-Importpfad wählen"), agbImportpfadStandard);
    adeAblagepfad =
        addFolderRow(page, QStringLiteral("Ablagepfad für den Import"),
                     QStringLiteral("Ablagepfad für den Import eingeben"),
                     QStringLiteral("Standard-Ablagepfad für den Import wählen"), agbAblagepfadStandard);
    // addFolderRow creates its widgets without object names, since it serves both paths; the names
    // that tell them apart are given here.
    adeImportpfad->setObjectName(QStringLiteral("adeImportpfad"));
    adeAblagepfad->setObjectName(QStringLiteral("adeAblagepfad"));
    agbImportpfadStandard->setObjectName(QStringLiteral("agbImportpfadStandard"));
    agbAblagepfadStandard->setObjectName(QStringLiteral("agbAblagepfadStandard"));
    layout->addStretch();
    return page;
}

QWidget* TfrmEinstellungen::buildScreenshotPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    auto* text =
        new QLabel(QStringLiteral("Screenshots beinhalten entweder die gesamte Applikation oder nur das "
                                  "aktuell geöffnete Unterfenster."),
                   page);
    text->setWordWrap(true);
    agbScreenshotLoeschen =
        ui::namedButton(QStringLiteral("agbScreenshotLoeschen"), QStringLiteral("Screenshots löschen"),
                        QStringLiteral("Alle vorhandenen Screenshots löschen"), page);
    layout->addWidget(text);
    layout->addWidget(agbScreenshotLoeschen, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(agbScreenshotLoeschen, &QPushButton::clicked, this, [this] { agbScreenshotLoeschenClick(); });
    return page;
}

void TfrmEinstellungen::FillForm() {
    // A local object, loaded afresh on each call. The window keeps no configuration between
    // reading and writing; the widgets and the stored spin texts carry the values.
    TConfiguration configuration;
    configuration.Load();
    // Each box is ticked by one exact text. Anything else, an empty setting included, counts as
    // off.
    chkScreenshot->setChecked(configuration.MDIClient == QLatin1String("1"));
    chkUnterfensterPosition->setChecked(configuration.ReturnToPosition == QLatin1String("Enabled"));
    chkMaximiert->setChecked(configuration.Maximized == QLatin1String("1"));
    // toggled is emitted only when the state changes. If the box already had the loaded state, the
    // slot would not run, so the spin boxes are enabled or disabled here explicitly.
    chkMaximiertClick(chkMaximiert->isChecked());
    for (std::size_t i = 0; i < kMainSpins.size(); ++i) {
        StoredSpin& spin = m_mainSpins[i];
        // Keeps the raw text next to what the box makes of it. writtenText needs both to tell an
        // edit by the user from a mere change of notation. shownText has to be read back after
        // setValue, since the box decides how the value looks.
        spin.storedText = configuration.*kMainSpins[i].setting;
        spin.field->setValue(StrToIntDef0(spin.storedText));
        spin.shownText = spin.field->valueText();
    }
    // The one setting on this form that comes from the database and not from the configuration, so
    // it is shared between workstations.
    chkDBSicherung->setChecked(BackupReminderOn());
    adeImportpfad->setText(configuration.ImportPath);
    adeAblagepfad->setText(configuration.ImportStoragePath);
    // The holder at this moment; the lock can change hands before the window tries to take it.
    aedIPAdresse->setText(SettingsLockHolder());
}

// Returns the stored text unchanged as long as the box shows what it showed after loading. With a
// stored "0100" shown as "100", an untouched box writes "0100" back, while typing 120 writes
// "120". Without this, a save would rewrite settings that nobody edited.
QString TfrmEinstellungen::writtenText(const StoredSpin& spin) const {
    const QString text = spin.field->valueText();
    return text == spin.shownText ? spin.storedText : text;
}

SaveResult TfrmEinstellungen::WriteForm() {
    // A read-only window ends here before any transaction starts. The result is not a failure, so
    // saveAndTellFailure stays silent and such a window closes without a message.
    if (!m_holdsLock)
        return SaveResult::readOnly();
    // The lock is confirmed first, in the transaction that writes the
    // database setting: a lock cleared meanwhile saves nothing at all.
    k4::db::Transaction transaction(dbMain());
    if (!ConfirmSettingsLock(transaction, m_lockHolder)) {
        transaction.rollback();
        // saveAndTellFailure recognises this case by the text of the reason, so it has to remain
        // exactly LockLostText().
        return SaveResult::failed(LockLostText());
    }
    TConfiguration configuration;
    // Loaded again before the changes so that settings this form does not edit, such as the places
    // of the child windows, are saved with their current values and not with blanks.
    configuration.Load();
    configuration.ReturnToPosition =
        chkUnterfensterPosition->isChecked() ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
    // Disabled boxes are written too, so the place and size of the main window are kept while it
    // is set to open maximised.
    for (std::size_t i = 0; i < kMainSpins.size(); ++i)
        configuration.*kMainSpins[i].setting = writtenText(m_mainSpins[i]);
    configuration.Maximized = flag(chkMaximiert->isChecked());
    configuration.MDIClient = flag(chkScreenshot->isChecked());
    configuration.ImportPath = ZunkChecksBackslash(adeImportpfad->text());
    configuration.ImportStoragePath = ZunkChecksBackslash(adeAblagepfad->text());
    // The two writes do not depend on each other. If the configuration cannot be saved, the
    // reminder is still set and committed. When both fail, the message about the configuration
    // wins because it is tested first.
    const bool fileWritten = configuration.Save();
    const bool reminderWritten = SetBackupReminder(transaction, chkDBSicherung->isChecked());
    transaction.commit();
    if (!fileWritten)
        return SaveResult::failed(ConfigurationNotWrittenText());
    if (!reminderWritten)
        return SaveResult::failed(QStringLiteral("Die Datenbank hat die Änderungen nicht angenommen."));
    return SaveResult::written();
}

void TfrmEinstellungen::saveAndTellFailure() {
    if (!FormOkay())
        return;
    const SaveResult result = WriteForm();
    // Both a successful save and a read-only window leave here without a message.
    if (result.outcome != SaveResult::Outcome::Failed)
        return;
    // A lost lock gets its own dialog with its own title; any other reason goes through the
    // general "nicht gespeichert" message.
    if (result.reason == LockLostText())
        ShowDialog(LockLostTitle(), LockLostText(), kOkButton);
    else
        tellIfNotWritten(result);
}

void TfrmEinstellungen::showEvent(QShowEvent* event) {
    MdiChild::showEvent(event);
    // Show events come again, for instance after minimising, but the lock is to be taken once.
    if (m_shown)
        return;
    // Set before FormShow, so neither a show event during its modal dialog nor an exception leads
    // to a second attempt. After an exception the save button is still disabled, as the
    // constructor left it.
    m_shown = true;
    k4::db::guarded([this] { FormShow(); });
}

void TfrmEinstellungen::FormShow() {
    takeLockOrOpenReadOnly();
}

void TfrmEinstellungen::takeLockOrOpenReadOnly() {
    // Without an address of its own the workstation takes no lock: the take
    // fails and the window opens read-only like one whose lock is held.
    const QString own = OwnLockHolder();
    // Read from the field that FillForm filled, not from the database. It serves to rule out a
    // lock known to be foreign; whether the lock is really obtained is decided by
    // TakeSettingsLock.
    const QString holder = aedIPAdresse->text();
    // The order of the conditions keeps TakeSettingsLock from being called without an address or
    // against a known foreign holder. A lock under the workstation's own address, left from an
    // earlier run for example, may be taken again.
    if (!own.isEmpty() && (holder == kFree || holder == own) && TakeSettingsLock(own)) {
        // Remembered because the same text is needed twice more: WriteForm confirms the lock with
        // it and FormClose releases it.
        m_lockHolder = own;
        m_holdsLock = true;
        agbSpeichern->setEnabled(true);
        // The shared setting may have been saved elsewhere between reading and
        // taking: the window edits what the lock now protects.
        chkDBSicherung->setChecked(BackupReminderOn());
        return;
    }
    ShowDialog(
        QStringLiteral("Einstellungen nicht editierbar"),
        QStringLiteral("Die Einstellungen werden zur Zeit von einem anderen Benutzer bearbeitet und sind "
                       "daher aus Sicherheitsgründen gesperrt.\n\n(Wenn Sie sicher sind, dass niemand diese "
                       "Daten bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"),
        kOkButton);
    openReadOnly();
}

void TfrmEinstellungen::openReadOnly() {
    // This flag is what keeps WriteForm from writing, also when closing calls it. The disabled
    // button, the changed background and setReadOnly show the state to the user.
    m_holdsLock = false;
    agbSpeichern->setEnabled(false);
    body()->setAutoFillBackground(false); // the frame's maroon shows through
    setReadOnly(true);
}

bool TfrmEinstellungen::FormCloseQuery() {
    // Closing saves without asking. The answer is true whatever the outcome: after a failed save
    // the user has seen the message, and the window may close all the same. The lock must not be
    // released here, as the comment in FormClose explains.
    k4::db::guarded([this] { saveAndTellFailure(); });
    return true;
}

// The save button and closing say what the main window's save command says
// when the settings could not be written.
void TfrmEinstellungen::tellIfNotWritten(const SaveResult& result) {
    if (result.outcome == SaveResult::Outcome::Failed)
        showOk(QStringLiteral("Daten nicht gespeichert"),
               SavedDataName() + QStringLiteral(" nicht gespeichert: ") + result.reason);
}

void TfrmEinstellungen::FormClose() {
    // Only now is the window certain to close: the main window asks every
    // child first and may stay open when another one refuses.
    if (m_holdsLock) {
        // Skipped in a read-only window, which would otherwise release a lock that belongs to
        // somebody else.
        ReleaseSettingsLock(m_lockHolder);
        // Keeps a repeated call from releasing again, and a later WriteForm from writing without
        // the lock.
        m_holdsLock = false;
    }
    m_main.EinstellungenOpen = false;
}

void TfrmEinstellungen::agbWerteUebernehmenClick() {
    // The same place and size that the main window stores when it closes.
    const QRect bounds = m_main.StoredBounds();
    // In the order of kMainSpins. A main window at 10, 20 that is 1000 wide and 700 high puts 10,
    // 20, 1000 and 700 into the boxes. Nothing is stored until the form is saved.
    const std::array<int, 4> values{bounds.left(), bounds.top(), bounds.width(), bounds.height()};
    for (std::size_t i = 0; i < values.size(); ++i)
        m_mainSpins[i].field->setValue(values[i]);
}

void TfrmEinstellungen::agbWerteAnwendenClick() {
    // Moves the main window at once and stores nothing. value() is optional, so a box without a
    // value counts as 0.
    m_main.ApplyBounds(QRect(asbMainX->value().value_or(0), asbMainY->value().value_or(0),
                             asbWidth->value().value_or(0), asbHeight->value().value_or(0)));
}

void TfrmEinstellungen::chkMaximiertClick(bool checked) {
    // Place and size have no effect on a maximised window, so the boxes are locked while the
    // option is on. Their values stay and are still written by WriteForm.
    for (const StoredSpin& spin : m_mainSpins)
        spin.field->setEnabled(!checked);
}

void TfrmEinstellungen::agbUnterfensterZuruecksetzenClick() {
    TConfiguration configuration;
    // Works on the stored settings and not on the form, so unsaved edits in the window are not
    // written along. A later WriteForm loads the settings again and therefore keeps the zeros set
    // here.
    configuration.Load();
    for (QString TConfiguration::*origin : kChildOrigins)
        configuration.*origin = QStringLiteral("0");
    SaveConfiguration(configuration, QStringLiteral("Positionen der Unterfenster"));
}

void TfrmEinstellungen::agbScreenshotLoeschenClick() {
    int deleted = 0;
    // remove returns false for a file that does not exist, so the sum counts actual deletions:
    // with one of the two files present it is 1, with neither it is 0 and the other message
    // appears.
    for (const char* file : kScreenshotFiles)
        deleted += QFile::remove(k4::sys::programPath(QString::fromLatin1(file))) ? 1 : 0;
    if (deleted > 0)
        showOk(QStringLiteral("Screenshots gelöscht"),
               QString::number(deleted) + QStringLiteral(" Screenshot(s) gelöscht."));
    else
        showOk(QStringLiteral("Screenshots nicht gelöscht"),
               QStringLiteral("Es sind keine Screenshots vorhanden."));
}

} // namespace k4::core
