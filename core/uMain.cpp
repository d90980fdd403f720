/*
 * Runs the main window of a Qt MDI program, from start-up to exit. ProgramEntry holds the instance
 * guard and calls StartProgram, which builds the window, lets the caller register child windows
 * and commands, shows the splash screen and lets the database checks decide whether work may
 * begin. Menu items, toolbar buttons and shortcuts lead to one command table keyed by menu item
 * name, so a command becomes usable when it is registered. Child windows come from registered
 * factories and are brought to the front when they exist already. View switches, window bounds and
 * child positions are kept through TConfiguration, loaded afresh before each change so that the
 * other settings survive.
 */
#include "uMain.h"

#include "ScreenShot.h"
#include "SystemSettings.h"
#include "WebLinks.h"
#include "uConfig.h"
#include "uFormDialog.h"
#include "uFormSplashScreen.h"
#include "uMisc.h"
#include "uMutex.h"

#include "store/LookupStore.h"
#include "store/SystemStore.h"

#include "platform/db/Connection.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/InstallationSettings.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/text/Utf8.h"
#include "platform/ui/HintTiming.h"
#include "platform/ui/ProgramSession.h"
#include "platform/ui/QtTranslations.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <functional>

namespace k4::core {

using k4::sys::DialogButton;

namespace {

// Set by the constructor and cleared by the destructor, so frmMain() returns null before the
// window is built and after it is gone.
TfrmMain* g_frmMain = nullptr;

// The Firebird 3 server that the installation sets up answers this version text.
const QString kStandardServerVersion = QStringLiteral("LI-V6.3.11.33637 Firebird 3.0");
// A last-save date equal to this text marks a database that was never reminded about:
// checkBackupReminder then shows no reminder and only replaces it with today's date.
const QString kNewDatabaseLastSave = QStringLiteral("14.01.2008");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kUpdateTool = QStringLiteral("Klarion4DBUpdate");
constexpr int kReminderDays = 28;
constexpr int kHintDelayMs = 100;
constexpr int kHintHideMs = 6000;
const QColor kDisabledText(72, 72, 72);

// One row of the menu table. Rows of the same menu must stand together, because buildMenus starts
// a new menu whenever the caption differs from that of the row before.
struct MenuEntry {
    const char* menu; // caption of the menu the item belongs to
    const char* name; // nullptr: a separator line
    const char* caption;
    const char* shortcut;
    const char* hint; // "short|long" where the two differ
};

// The menu, item by item, in its order.
constexpr MenuEntry kMenu[] = {
    {"&Datei", "Drucken1", "&Drucken...", "Ctrl+D", "Fensterinhalt drucken"},
    {"&Datei", "Druckereinrichten1", "Drucker &einrichten...", "Ctrl+Alt+E", "Drucker einrichten"},
    {"&Datei", "Seiteeinrichten1", "Seite e&inrichten...", "Ctrl+Alt+P", "Seite einrichten"},
    {"&Datei", nullptr, nullptr, nullptr, nullptr},
    {"&Datei", "Speichern1", "Formulardaten &speichern", "Ctrl+Alt+S",
     "Die Daten des momentan aktiven Formulars speichern"},
    {"&Datei", nullptr, nullptr, nullptr, nullptr},
    {"&Datei", "Beenden1", "Klarion 4.0 &beenden", "", "Klarion 4.0 beenden"},
    {"B&earbeiten", "Ausschneiden1", "&Ausschneiden", "Ctrl+X",
     "Cut|Schneidet den markierten Inhalt aus und kopiert ihn in die Zwischenablage"},
    {"B&earbeiten", "Copy1", "&Kopieren", "Ctrl+C",
     "Copy|Kopiert den markierten Inhalt in die Zwischenablage"},
    {"B&earbeiten", "Paste1", "&Einfügen", "Ctrl+V", "Paste|Fügt den Inhalt der Zwischenablage ein"},
    {"B&earbeiten", nullptr, nullptr, nullptr, nullptr},
    {"B&earbeiten", "Suche1", "&Suche...", "Ctrl+S", "Suche nach Kunden oder Anlagen"},
    {"A&nsicht", "Symbolleiste1", "&Symbolleiste", "Ctrl+F1", "Symbolleiste ein-/ausschalten"},
    {"A&nsicht", "Symbolunterschriften1", "S&ymbolunterschriften", "Ctrl+F2",
     "Symbolunterschriften ein-/ausschalten"},
    {"A&nsicht", "Statusleiste1", "S&tatusleiste", "Ctrl+F3", "Statusleiste ein-/ausschalten"},
    {"K&omponenten", "Anlagen1", "&Anlagen", "Ctrl+A", "Anlagendaten"},
    {"&Auswertungen", "AnlagenspezifischeEntwicklung1", "&Anlagenspezifische Entwicklung", "Ctrl+N", ""},
    {"&Auswertungen", "VerfahrensspezifischeAuswertung1", "&Verfahrensspezifische Entwicklung", "Ctrl+R", ""},
    {"&Berichte", "Systembericht1", "S&ystembericht", "", "allgemeiner Systembericht"},
    {"E&xtras", "Rechtsquellen1", "&Rechtsquellen...", "", "Externe Rechtsquellen"},
    {"E&xtras", "Datenimportieren1", "Daten importieren...", "Ctrl+I", "Importvorgang starten"},
    {"E&xtras", nullptr, nullptr, nullptr, nullptr},
    {"E&xtras", "Datensperrung1", "Daten&sperrung...", "Ctrl+L", "Datansperrung für Mehrbenutzerbetrieb"},
    {"E&xtras", nullptr, nullptr, nullptr, nullptr},
    {"E&xtras", "Einstellungen1", "&Einstellungen...", "Shift+F12", "Allgemeine Programmeinstellungen"},
    {"&Fenster", "nchstesFenster1", "&nächstes Fenster", "F6", "Nächstes Fenster anzeigen"},
    {"&Fenster", "vorherigesFenster1", "&vorheriges Fenster", "Shift+F6", "Vorheriges Fenster anzeigen"},
    {"&Fenster", nullptr, nullptr, nullptr, nullptr},
    {"&Fenster", "alleminimieren1", "alle &minimieren", "Ctrl+Alt+M", "Alle Fenster minimieren"},
    {"&Fenster", "alleschlieen1", "alle &schließen", "Ctrl+Alt+W", "Alle Fenster schließen"},
    {"&Fenster", "kaskadieren1", "&kaskadieren", "Ctrl+Alt+K", "Alle Fenster kaskadieren"},
    {"H&ilfe", "RavekEinfhrung1", "Klarion 4.0 &Einführung...", "F1", "Allgemeine Einführung in Klarion 4.0"},
    {"H&ilfe", "AufUpdatesprfen1", "Auf &Updates prüfen...", "F2", ""},
    {"H&ilfe", "berRavek1", "Ü&ber Klarion 4.0...", "Shift+F1", "Über diese Klarion 4.0-Installation"},
};

// The menu items that carry a check mark. applyViewSettings and the three view commands read and
// set that mark, so a name here must also stand in kMenu.
constexpr const char* kViewItems[] = {"Symbolleiste1", "Symbolunterschriften1", "Statusleiste1"};

// One toolbar button. It has no command of its own: buildToolBar ties it to the named menu item,
// whose action it triggers and whose enabled state it follows.
struct ToolButtonEntry {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menuItem; // the menu item whose command the button runs
    QStyle::StandardPixmap icon;
    bool followsCaptions; // setCaptions shows or hides its caption
};

// Each menuItem must name an entry of kMenu, since buildToolBar uses the action it finds without
// testing for null.
constexpr ToolButtonEntry kToolBar[] = {
    {"agbAnlagen", "Anlagen", "Anlagendaten (Strg-A)", "Anlagen1", QStyle::SP_DirHomeIcon, true},
    {"agbSuche", "Suche", "Suche (Strg-S)", "Suche1", QStyle::SP_FileDialogContentsView, true},
    {"agbImportieren", "Import", "Daten importieren (Strg-I)", "Datenimportieren1", QStyle::SP_ArrowDown,
     false},
    {"agbEinstellungen", "Einstellungen", "Allgemeine Programmeinstellungen (Shift-F12)", "Einstellungen1",
     QStyle::SP_FileDialogDetailedView, true},
    {"agbDrucken", "Drucken", "Aktuellen Fensterinhalt drucken (Strg-P)", "Drucken1", QStyle::SP_FileIcon,
     true},
    {"agbBeenden", "Beenden", "Klarion 4.0 beenden (Strg-Q)", "Beenden1", QStyle::SP_DialogCloseButton, true},
    {"agbHilfe", "Hilfe", "Hilfe zu Klarion 4.0 (F1)", "RavekEinfhrung1", QStyle::SP_DialogHelpButton, true},
};

// A lower limit, not a fixed width: captionedWidth widens a button whose caption needs more room.
constexpr int kButtonWidthWithCaption = 89;
constexpr int kButtonWidthWithoutCaption = 20;
constexpr int kButtonHeight = 23;

struct StatusPanel {
    int width;
    const char* hint;
};

// The index is the meaning: 0 holds the ready text, 4 the time, 5 the weekday, 6 the date and 7
// the program version. A change of order must be followed in buildStatusBar, updateClock and
// applyViewSettings, and the table must cover every element of statusPanels.
constexpr StatusPanel kStatusPanels[8] = {
    {320, ""},
    {32, ""},
    {36, ""},
    {42, ""},
    {44, "Aktuelle Uhrzeit"},
    {76, "Aktueller Wochentag"},
    {76, "Aktuelles Datum"},
    {100, ""},
};

// The child windows: the name in their caption, the flag they keep in the main
// window (none: found by caption), the menu item that opens them, and whether
// the command shows them on their first page.
struct ChildEntry {
    ChildWindow kind;
    const char* captionName;
    // A pointer to a bool member of the main window, read by FindChildWindow through this->*flag.
    // When it is null, the window counts as existing if a subwindow with its caption is found.
    bool TfrmMain::*flag;
    const char* menuItem; // nullptr: opened by other windows only
    bool firstPage;
};

const ChildEntry kChildWindows[] = {
    {ChildWindow::Anlagen, "Anlagen", &TfrmMain::AnlagenOpen, "Anlagen1", false},
    {ChildWindow::Wartungen, "Wartungen", &TfrmMain::WartungenOpen, nullptr, false},
    {ChildWindow::Einstellungen, "Einstellungen", &TfrmMain::EinstellungenOpen, "Einstellungen1", false},
    {ChildWindow::Suche, "Suche", nullptr, "Suche1", false},
    {ChildWindow::Import, "Import", &TfrmMain::ImportOpen, "Datenimportieren1", false},
    {ChildWindow::Datensperrung, "Datensperrung", &TfrmMain::DatensperrungOpen, "Datensperrung1", true},
    {ChildWindow::Auswertung, "Auswertung", &TfrmMain::AuswertungOpen, "AnlagenspezifischeEntwicklung1",
     false},
    {ChildWindow::About, "Über Klarion 4.0", nullptr, "berRavek1", false},
};

// Finds the row by linear search. A kind without a row is a programming error and throws, so
// callers use the reference without a check.
const ChildEntry& childEntry(ChildWindow kind) {
    for (const ChildEntry& entry : kChildWindows) {
        if (entry.kind == kind)
            return entry;
    }
    throw std::logic_error("child window without an entry");
}

// The stored positions of the child windows in the configuration.
struct ChildPosition {
    // The name is the key that storedChildPosition and storeChildPosition receive; it is
    // independent of the window's caption, although most texts agree.
    const char* name;
    QString TConfiguration::*x;
    QString TConfiguration::*y;
};

constexpr ChildPosition kChildPositions[] = {
    {"Anlagen", &TConfiguration::AnlagenX, &TConfiguration::AnlagenY},
    {"Wartungen", &TConfiguration::WartungenX, &TConfiguration::WartungenY},
    {"Suche", &TConfiguration::SucheX, &TConfiguration::SucheY},
    {"Einstellungen", &TConfiguration::EinstellungenX, &TConfiguration::EinstellungenY},
    {"Import", &TConfiguration::ImportX, &TConfiguration::ImportY},
    {"Datensperrung", &TConfiguration::DatensperrungX, &TConfiguration::DatensperrungY},
    {"Auswertung", &TConfiguration::AuswertungX, &TConfiguration::AuswertungY},
};

// Returns null for a name without stored coordinates; both callers then treat the window as one
// that has no position. The pointer stays valid because the table is static.
const ChildPosition* childPosition(const QString& name) {
    for (const ChildPosition& position : kChildPositions) {
        if (name == QLatin1String(position.name))
            return &position;
    }
    return nullptr;
}

// Relative to the program folder. Every screenshot overwrites the file of its sort, one for the
// whole main window and one for a single window.
const QString kScreenShotHost = QStringLiteral("daten/img/RavekScreenShotHost.bmp");
const QString kScreenShotClient = QStringLiteral("daten/img/RavekScreenShotClient.bmp");
const QString kTimeFormat = QStringLiteral("hh:mm");
constexpr double kPageSetupMarginMm = 25.0;

// The hourglass while a command works; pending window messages run first.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; that is why the
    // class cannot be copied. User input is held back here, but other events run and may close or
    // delete a window, so look up windows after creating this object, not before.
    WaitCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

using text::s;

// Only the exact text "Disabled" switches off; an empty or unknown value counts as on, so a
// missing setting leaves the part visible.
bool switchedOn(const QString& value) {
    return value != QLatin1String("Disabled");
}

QString switchValue(bool on) {
    return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

DialogButton button(const QString& caption, const QString& hint) {
    return {true, caption, hint};
}

// A button with its caption is as wide as the caption needs, at least the
// usual width: "Einstellungen" is shown whole.
int captionedWidth(const QToolButton& button) {
    // sizeHint() depends on the button's text, icon and style, so these must be set before the
    // call. A hint of 70 gives 89, a hint of 110 gives 110.
    return std::max(kButtonWidthWithCaption, button.sizeHint().width());
}

// The count is read through OnOwnConnection, not in a transaction on dbMain(). The callback writes
// into the local variable by reference, which stays 0 if the callback does not run.
int plantCount() {
    int count = 0;
    OnOwnConnection(
        [&](k4::db::Transaction& transaction) { count = k4::store::LookupStore::plantCount(transaction); });
    return count;
}

} // namespace

TfrmMain* frmMain() {
    return g_frmMain;
}

TfrmMain::TfrmMain() {
    // Published before anything is built, so code called from this constructor can already reach
    // the window through frmMain() while parts of it are still null.
    g_frmMain = this;
    // From here on relative paths resolve against the program folder, whatever directory the
    // program was started from.
    QDir::setCurrent(k4::sys::programFolder());

    ProductCaption = QStringLiteral("Klarion 4.0");
    RequiredDBVersion = QStringLiteral("Klarion4 1.19");
    RequiredDBDate = QStringLiteral("14.07.2010");
    StandardServerVersion = kStandardServerVersion;
    setWindowTitle(ProductCaption + QStringLiteral("  |  Auswertungsmodul für die Kommunen"));
    // The window is still hidden, so Qt holds the resize event back until it is about to be shown.
    // By then glbBackground exists, which resizeEvent uses without a check.
    resize(1000, 685);

    mdiMain = new QMdiArea(this);
    setCentralWidget(mdiMain);
    // The order matters: the toolbar looks up the menu's actions, the background needs the MDI
    // area, and applyViewSettings below needs menu, toolbar and status bar.
    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildBackground();

    TestCoordinates();
    TestData();
    applyViewSettings();

    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, QColor(255, 151, 86));
    QToolTip::setPalette(hints);
    // The test keeps a second main window in the same process from installing the style again.
    // QApplication takes ownership of the style passed to it, so it is not deleted here.
    if (!dynamic_cast<k4::ui::HintTimingStyle*>(QApplication::style()))
        QApplication::setStyle(new k4::ui::HintTimingStyle(kHintDelayMs));
    // The captions of disabled fields stay readable on the windows' grey-blue.
    QPalette colours = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, kDisabledText);
    QApplication::setPalette(colours);

    // One printer object serves both the setup command and TakeScreenShot, so choices made in one
    // dialog are still there in the next.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_pageSetup = std::make_unique<QPrinter>();
    m_pageSetup->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kPageSetupMarginMm, kPageSetupMarginMm, kPageSetupMarginMm, kPageSetupMarginMm),
                    QPageLayout::Millimeter, QMarginsF()));

    SelectedAnlID = QStringLiteral(" ");
    SelectedWrtID = QStringLiteral(" ");
    // The shared connection exists from here on and stays unconnected until
    // the start-up checks.
    dbMain();
}

TfrmMain::~TfrmMain() {
    // A later main window may have taken over the global pointer; then it must not be cleared by
    // the older one's destruction.
    if (g_frmMain == this)
        g_frmMain = nullptr;
}

void TfrmMain::buildMenus() {
    // The commands that need nothing registered from outside. The table must be filled before the
    // menu loop below, which enables an item only when its name is found here; the remaining items
    // wait for RegisterCommand.
    m_commands = {
        {QStringLiteral("Drucken1"), [this] { TakeScreenShot(this); }},
        {QStringLiteral("Druckereinrichten1"), [this] { Druckereinrichten1Click(); }},
        {QStringLiteral("Seiteeinrichten1"), [this] { Seiteeinrichten1Click(); }},
        {QStringLiteral("Speichern1"), [this] { Speichern1Click(); }},
        {QStringLiteral("Beenden1"), [this] { Beenden1Click(); }},
        {QStringLiteral("Ausschneiden1"), [this] { editAction("cut"); }},
        {QStringLiteral("Copy1"), [this] { editAction("copy"); }},
        {QStringLiteral("Paste1"), [this] { editAction("paste"); }},
        {QStringLiteral("Symbolleiste1"), [this] { Symbolleiste1Click(); }},
        {QStringLiteral("Symbolunterschriften1"), [this] { Symbolunterschriften1Click(); }},
        {QStringLiteral("Statusleiste1"), [this] { Statusleiste1Click(); }},
        {QStringLiteral("Rechtsquellen1"), [this] { Rechtsquellen1Click(); }},
        {QStringLiteral("nchstesFenster1"), [this] { mdiMain->activateNextSubWindow(); }},
        {QStringLiteral("vorherigesFenster1"), [this] { mdiMain->activatePreviousSubWindow(); }},
        {QStringLiteral("alleminimieren1"),
         [this] {
             for (QMdiSubWindow* child : mdiMain->subWindowList())
                 child->showMinimized();
         }},
        {QStringLiteral("alleschlieen1"), [this] { alleschlieen1Click(); }},
        {QStringLiteral("kaskadieren1"), [this] { mdiMain->cascadeSubWindows(); }},
        {QStringLiteral("RavekEinfhrung1"), [this] { RavekEinfhrung1Click(); }},
    };

    QMenu* menu = nullptr;
    for (const MenuEntry& entry : kMenu) {
        // Only the menu in hand is compared, not earlier ones: a "&Datei" row placed after a
        // "B&earbeiten" row would create a second "Datei" menu.
        if (!menu || menu->title() != s(entry.menu))
            menu = menuBar()->addMenu(s(entry.menu));
        // Separator rows hold null for caption, shortcut and hint, so they must be dealt with
        // before those are converted.
        if (!entry.name) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(s(entry.caption));
        const QString name = QString::fromLatin1(entry.name);
        item->setObjectName(name);
        // An empty text gives an empty key sequence, which means no shortcut; isMenuShortcut skips
        // such items.
        item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        const QString hint = s(entry.hint);
        // Splits the hint at the bar: "Copy|Kopiert den markierten Inhalt in die Zwischenablage"
        // gives the tool tip "Copy" and the longer text for the status bar. Without a bar both
        // sections return the whole text.
        item->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        item->setStatusTip(hint.section(QLatin1Char('|'), -1));
        // A command whose window or operation is not registered stays disabled.
        item->setEnabled(m_commands.contains(name));
        // The item remembers its name, not the function, so a command registered or replaced later
        // runs without a new connection.
        connect(item, &QAction::triggered, this, [this, name] { runCommand(name); });
        m_menuItems.insert(name, item);
    }
    // The marks set here are only a starting state; applyViewSettings replaces them with the
    // stored ones.
    for (const char* name : kViewItems) {
        QAction* item = menuItem(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(true);
    }
}

void TfrmMain::runCommand(const QString& menuItemName) {
    // value() copies the function, so a command that registers a new function under its own name
    // does not destroy the one that is running. A name without a command gives an empty function
    // and nothing happens.
    const auto command = m_commands.value(menuItemName);
    if (command)
        k4::db::guarded(command);
}

void TfrmMain::buildToolBar() {
    adpMain = addToolBar(QStringLiteral("Symbolleiste"));
    adpMain->setObjectName(QStringLiteral("adpMain"));
    adpMain->setMovable(false);
    adpMain->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
    for (const ToolButtonEntry& entry : kToolBar) {
        auto* button = new QToolButton(adpMain);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(s(entry.caption));
        button->setToolTip(s(entry.hint));
        button->setStatusTip(s(entry.hint));
        button->setToolTipDuration(kHintHideMs);
        button->setIcon(style()->standardIcon(entry.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Must follow the text, icon and style above, because captionedWidth measures the finished
        // button.
        button->setFixedSize(captionedWidth(*button), kButtonHeight);
        QAction* command = menuItem(QString::fromLatin1(entry.menuItem));
        button->setEnabled(command->isEnabled());
        // RegisterCommand enables a menu item after the toolbar is built; this connection passes
        // the change on to the button.
        connect(command, &QAction::changed, button,
                [button, command] { button->setEnabled(command->isEnabled()); });
        // The click triggers the menu's action instead of calling the command, so button, menu
        // item and shortcut share the path through runCommand and its error handling.
        connect(button, &QToolButton::clicked, command, &QAction::trigger);
        adpMain->addWidget(button);
        // setCaptions finds the buttons again by this object name.
        m_toolButtons.insert(button->objectName(), button);
    }
}

void TfrmMain::buildStatusBar() {
    hsbMain = statusBar();
    // Permanent widgets line up in the order they are added, so the table's order is also the
    // order on the screen.
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        auto* panel = new QLabel(hsbMain);
        // At least the panel's width, wider where its text needs it.
        panel->setMinimumWidth(kStatusPanels[i].width);
        panel->setToolTip(s(kStatusPanels[i].hint));
        // The first panel gives way to the hint of the control under the mouse.
        if (i == 0)
            hsbMain->addWidget(panel);
        else
            hsbMain->addPermanentWidget(panel);
        statusPanels[i] = panel;
    }
    statusPanels[0]->setText(QStringLiteral("Bereit."));
    statusPanels[5]->setText(WeekdayName());
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &TfrmMain::updateClock);
    m_clock.start();
    // The timer fires for the first time after a second; this call fills time and date at once.
    updateClock();
}

void TfrmMain::updateClock() {
    // Both panels come from one reading, so time and date cannot fall on different sides of
    // midnight.
    const QDateTime now = k4::sys::services().now();
    statusPanels[4]->setText(now.toString(QStringLiteral("hh:mm")));
    statusPanels[6]->setText(now.date().toString(kDateFormat));
}

void TfrmMain::buildBackground() {
    // A plain child of the viewport, not a subwindow: it does not appear in subWindowList(), so
    // arranging, minimising and closing all windows pass it by. lower() below puts it behind the
    // subwindows.
    glbBackground = new QLabel(ProductCaption, mdiMain->viewport());
    glbBackground->setObjectName(QStringLiteral("glbBackground"));
    glbBackground->setAlignment(Qt::AlignCenter);
    glbBackground->setAutoFillBackground(true);
    const QColor top(180, 187, 197);
    QLinearGradient gradient(0, 0, 0, 1);
    // In this mode the coordinates 0 to 1 span the label itself, so the gradient stretches with it
    // and need not be rebuilt after a resize.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, QColor(225, 230, 239));
    QPalette palette = glbBackground->palette();
    palette.setBrush(QPalette::Window, gradient);
    palette.setColor(QPalette::WindowText, ShadeColor(top, 1, 10));
    glbBackground->setPalette(palette);
    glbBackground->lower();
    // Lets eventFilter fit the background label to the viewport. Both filters are installed only
    // now because eventFilter uses the label without a null check.
    mdiMain->viewport()->installEventFilter(this);
    // Sees the key presses of every field, for the menu's shortcuts (see eventFilter).
    qApp->installEventFilter(this);
}

// Tells whether the menu, not the focused field, should get this key. With the plant window
// registered Ctrl+A gives true; while its item is disabled the result is false and the field keeps
// the key. Ctrl+C gives false in either case, as it belongs to the field commands.
bool TfrmMain::isMenuShortcut(const QKeyEvent& key) const {
    // Cut, copy and paste stay with the field, which does them itself.
    static const QStringList fieldCommands = {QStringLiteral("Ausschneiden1"), QStringLiteral("Copy1"),
                                              QStringLiteral("Paste1")};
    // Holds a single key combination, and the comparison below is for equality, so a shortcut made
    // of several strokes in a row would not match.
    const QKeySequence pressed(key.keyCombination());
    for (auto it = m_menuItems.cbegin(); it != m_menuItems.cend(); ++it) {
        const QAction* item = it.value();
        if (item->isEnabled() && !item->shortcut().isEmpty() && item->shortcut() == pressed &&
            !fieldCommands.contains(it.key()))
            return true;
    }
    return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The label is not in a layout, so it would keep its old size if it were not fitted here.
    if (watched == mdiMain->viewport() && event->type() == QEvent::Resize)
        glbBackground->setGeometry(mdiMain->viewport()->rect());
    // On entering, the search for a hint starts at the control itself, on leaving at its parent.
    // Moving from a button to the panel around it thus shows the panel's hint or clears the
    // message. Only widgets inside the MDI area take part.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && mdiMain->isAncestorOf(widget))
            showChildHint(event->type() == QEvent::Enter ? widget : widget->parentWidget());
    }
    // The menu's shortcuts come before a field's own: Ctrl+A in a text field of
    // a child window opens the plants instead of selecting the field's text.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Qt asks the focused widget with this event whether it wants the key for itself. Ignoring
        // the event and returning true keeps it from the field, so Qt goes on to the menu's
        // shortcut. The window() test leaves separate dialogs alone: they keep their own keys.
        if (widget && widget->window() == this && isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The hint of the child window's control under the mouse (its own or, as its
// tool tip would, that of the nearest enclosing control) replaces "Bereit." in
// the first status panel; controls with a status text of their own show that.
void TfrmMain::showChildHint(QWidget* underMouse) {
    // Climbs from the control to the MDI area, which is not asked itself; the first status tip or
    // tool tip found ends the search.
    for (QWidget* widget = underMouse; widget && widget != mdiMain; widget = widget->parentWidget()) {
        if (!widget->statusTip().isEmpty())
            return;
        const QString hint = widget->toolTip();
        if (!hint.isEmpty()) {
            // The status bar shows plain text, so a tool tip written as rich text is stripped of
            // its markup first. Without a timeout the message stays until the next hint or
            // clearMessage().
            hsbMain->showMessage(
                Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint);
            return;
        }
    }
    // Nothing on the way up had a hint: removing the message brings the first panel back.
    hsbMain->clearMessage();
}

void TfrmMain::TestCoordinates() {
    // The qualified name selects the free function. Without it the method would call itself
    // without end.
    k4::core::TestCoordinates();
}

void TfrmMain::TestData() {
    k4::core::TestData();
}

void TfrmMain::applyViewSettings() {
    TConfiguration configuration;
    configuration.Load();
    // Ties each view item to its setting and to the method that applies it, so that check mark and
    // visible state come from the same value.
    const struct {
        const char* item;
        QString TConfiguration::*setting;
        void (TfrmMain::*apply)(bool);
    } views[] = {
        {"Symbolleiste1", &TConfiguration::Toolbar, &TfrmMain::showToolBar},
        {"Symbolunterschriften1", &TConfiguration::Captions, &TfrmMain::setCaptions},
        {"Statusleiste1", &TConfiguration::Statusbar, &TfrmMain::showStatusBar},
    };
    for (const auto& view : views) {
        const bool on = switchedOn(configuration.*view.setting);
        // setChecked() does not emit triggered, so the view command does not run and the
        // configuration is not written back while it is being applied.
        menuItem(QString::fromLatin1(view.item))->setChecked(on);
        (this->*view.apply)(on);
    }
    statusPanels[7]->setText(ProductCaption + QStringLiteral("  (Version ") + configuration.ProgramVersion +
                             QLatin1Char(')'));
}

// Switches the buttons marked followsCaptions between icon with text and icon alone; the import
// button keeps its caption in both states.
void TfrmMain::setCaptions(bool showCaptions) {
    for (const ToolButtonEntry& entry : kToolBar) {
        if (!entry.followsCaptions)
            continue;
        QToolButton* button = toolButton(QString::fromLatin1(entry.name));
        // The style comes before the width, because captionedWidth would otherwise measure the
        // button without its caption.
        button->setToolButtonStyle(showCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        button->setFixedWidth(showCaptions ? captionedWidth(*button) : kButtonWidthWithoutCaption);
    }
    adpMain->update();
}

// ---- Start-up checks ------------------------------------------------------

bool TfrmMain::FormShow() {
    // The import lock and the database version decide whether anyone may work:
    // what cannot be read keeps the program closed.
    try {
        // The constructor only creates the shared connection; it is opened here, inside the try
        // block, so that a failure ends in the refusal message.
        if (!dbMain().isConnected())
            dbMain().connect(DatabaseConnectParams());
        // The lock is tested first, so the version is not read while an import holds the database.
        // Both checks show their own message, hence the plain return.
        if (!importLockAllowsStart() || !databaseVersionAllowsStart())
            return false;
    } catch (const k4::db::DbError& error) {
        k4::db::logDbError(error);
        refuseStart(QStringLiteral("Die Import-Sperre und die Version der Datenbank konnten nicht gelesen "
                                   "werden (Datenbankfehler)."));
        return false;
    }
    // A database error ends the remaining checks silently; the program goes on.
    k4::db::guarded([this] {
        checkServerVersion();
        checkBackupReminder();
    });
    return true;
}

// Only shows the message; the caller has to return false to end the start.
void TfrmMain::refuseStart(const QString& reason) {
    ShowDialog(QStringLiteral("Datenbank nicht lesbar"),
               reason + QStringLiteral("\n\nDaher ist aus Sicherheitsgründen derzeit kein Login über ") +
                   ProductCaption + QStringLiteral(" möglich. Bitte verständigen Sie Ihren Administrator."),
               button(QStringLiteral("&Ok"), ProductCaption + QStringLiteral(" beenden")));
}

namespace {

// A lock whose import connection no longer exists (its program crashed or was
// killed) holds nobody out: it is cleared, with a note in the log. Only the
// administrator sees every connection; when that cannot be asked, the lock holds.
bool clearedStaleImportLock(const store::ImportLockHolder& holder) {
    // Without a connection number there is nothing to look up, so the lock counts as held.
    if (holder.attachment <= 0)
        return false;
    try {
        db::ConnectParams params = DatabaseConnectParams();
        params.user = QStringLiteral("SYSDBA");
        params.password = sys::InstallationSettings::load().adminPassword;
        db::Connection administrator;
        administrator.connect(params);
        db::Transaction transaction(administrator);
        // The connection is still there, so the import may be running and its lock must stay.
        if (store::SystemStore::attachmentExists(transaction, holder.attachment))
            return false;
        // The holder is passed along so that the clearing concerns the lock that was examined. If
        // false comes back, nothing is logged and the caller goes on treating the lock as held.
        const bool cleared = store::SystemStore::clearImportLockOf(transaction, holder);
        transaction.commit();
        if (cleared)
            qCWarning(db::lcDatabase).noquote()
                << "import lock of a connection that no longer exists cleared:" << holder.describe();
        return cleared;
    } catch (const db::DbError& error) {
        // The error is not passed on: the caller then shows the ordinary message that the database
        // is blocked, not the one for an unreadable database.
        db::logDbError(error);
        return false;
    }
}

} // namespace

bool TfrmMain::importLockAllowsStart() {
    std::optional<store::ImportLockState> lock;
    {
        // The inner block ends the transaction before a second connection is opened or a dialog
        // waits for the user, so it is not held open meanwhile.
        db::Transaction transaction(dbMain());
        lock = store::SystemStore::importLock(transaction);
        transaction.commit();
    }
    // An empty result means the row is missing, not that the lock is free, so the start is
    // refused.
    if (!lock) {
        refuseStart(
            QStringLiteral("Der Eintrag der Import-Sperre (\"SynBlocking\") fehlt in der Datenbank."));
        return false;
    }
    // The stale-lock test needs an administrator connection; it runs only when the lock is really
    // set.
    if (!lock->locked || clearedStaleImportLock(lock->holder))
        return true;
    // May be empty; the message then leaves out the brackets with the holder.
    const QString holder = lock->holder.describe();
    // Whatever closes the message, the program ends.
    ShowDialog(QStringLiteral("Datenbank blockiert"),
               QStringLiteral("Es findet gerade ein Import- oder Exportvorgang statt") +
                   (holder.isEmpty() ? QString() : QStringLiteral(" (") + holder + QLatin1Char(')')) +
                   QStringLiteral(". Daher ist aus Sicherheitsgründen derzeit kein Login über ") +
                   ProductCaption + QStringLiteral(" möglich."),
               button(QStringLiteral("&Ok"), ProductCaption + QStringLiteral(" beenden")));
    return false;
}

bool TfrmMain::databaseVersionAllowsStart() {
    const QString version = SystemIniValue(QStringLiteral("General"), QStringLiteral("DatabaseVersion"));
    const QString date = SystemIniValue(QStringLiteral("General"), QStringLiteral("DatabaseDate"));
    // Only the exact text passes: "Klarion4 1.19" starts, while any other version, even a newer
    // one or an empty value, is refused. The date serves the message alone.
    if (version == RequiredDBVersion)
        return true;
    const QString text = QStringLiteral("Die verwendete Datenbank ist nicht mehr aktuell.\n") +
                         QStringLiteral("Die installierte Version ist \"") + version +
                         QStringLiteral("\" vom ") + date + QStringLiteral(".\n") +
                         QStringLiteral("Aktuell ist die folgende Version: \"") + RequiredDBVersion +
                         QStringLiteral("\" vom ") + RequiredDBDate + QStringLiteral(".\n\n") +
                         QStringLiteral("Bitte verständigen Sie Ihren Administrator, damit ein Update ") +
                         QStringLiteral("durchgeführt werden kann (empfohlen).\n") +
                         QStringLiteral("Alternativ können Sie auch selbst ein DB-Update durchführen.");
    const int answer =
        ShowDialog(QStringLiteral("Datenbank veraltet"), text,
                   button(QStringLiteral("&DB-Update"),
                          ProductCaption + QStringLiteral(" beenden und das DB-Update-Tool öffnen")),
                   button(QStringLiteral("&Beenden"), ProductCaption + QStringLiteral(" beenden")));
    // The update tool is started only after the first button. Whatever is chosen, and whether or
    // not the tool starts, the method returns false and the program ends.
    if (answer == k4::sys::kDialogFirst &&
        !k4::sys::services().startProcess(k4::sys::programPath(kUpdateTool), {})) {
        ShowDialog(QStringLiteral("DB-Update nicht möglich"),
                   QStringLiteral("Das DB-Update konnte nicht durchgeführt werden, da \"") + kUpdateTool +
                       QStringLiteral("\" nicht gestartet werden konnte."),
                   kOkButton);
    }
    return false;
}

void TfrmMain::checkServerVersion() {
    // The comparison is for the exact text. A different server only brings a notice; unlike the
    // version of the database it does not prevent the start.
    if (ServerVersionText() == StandardServerVersion)
        return;
    ShowDialog(QStringLiteral("Datenbankserver-Version"),
               QStringLiteral("Der verwendete Datenbankserver entspricht nicht der Version, die ") +
                   ProductCaption + QStringLiteral(" standardmäßig verwendet.\n\n") +
                   QStringLiteral("Installierte Version: \"") + ServerVersionText() +
                   QStringLiteral("\".\n") + QStringLiteral("Standardmäßige Version: \"") +
                   StandardServerVersion + QStringLiteral("\".\n\n") +
                   QStringLiteral("Es wird der Firebird-Server 3.0 empfohlen, den die Installation "
                                  "einrichtet!"),
               kOkButton);
}

void TfrmMain::checkBackupReminder() {
    const QString saveAlert = SystemIniValue(QStringLiteral("Settings"), QStringLiteral("SaveAlert"));
    const QString lastSave = SystemIniValue(QStringLiteral("Settings"), QStringLiteral("SaveAlertLastSave"));
    const QDate lastSaveDate = QDate::fromString(lastSave, kDateFormat);
    // Tested before the SaveAlert switch, so an unreadable date is reported even when reminders
    // are off. Nothing is written in this case, so the message returns at the next start until the
    // value is corrected.
    if (!lastSaveDate.isValid()) {
        k4::sys::services().messageBox(
            {ProductCaption, QLatin1Char('\'') + lastSave + QStringLiteral("' ist kein gültiges Datum."),
             k4::sys::MessageIcon::Critical});
        return;
    }
    // With the reminder off the stored date is left alone; switching it on later counts from the
    // last date that was written.
    if (saveAlert != QLatin1String("1"))
        return;
    const QDate today = k4::sys::services().today();
    if (lastSave != kNewDatabaseLastSave) {
        // More than 28 days must have passed: after a reminder on 01.03.2010 there is none on
        // 29.03.2010 (28 days), but one on 30.03.2010 (29 days). A date in the future gives a
        // negative count and no reminder.
        if (lastSaveDate.daysTo(today) <= kReminderDays)
            return;
        ShowDialog(QStringLiteral("Datenbanksicherung"),
                   QStringLiteral("Bitte sichern Sie Ihre ") + ProductCaption +
                       QStringLiteral(" Datenbank.\n\n") +
                       QStringLiteral("Für die genaue Vorgehensweise der Sicherung beachten Sie bitte ") +
                       QStringLiteral("die Hinweise der Dokumentation, oder wenden Sie sich an Ihren ") +
                       QStringLiteral("Administrator.\n\n") +
                       QStringLiteral("Dieser Hinweis wird alle 4 Wochen wiederholt. Sie können ihn ") +
                       QStringLiteral("aber in den Einstellungen ausschalten (nicht empfohlen).\n\n") +
                       QStringLiteral("Der letzte Sicherungshinweis war am ") + lastSave + QLatin1Char('.'),
                   kOkButton);
    }
    // As every short write of the shared connection: a failure is logged, not shown.
    try {
        k4::db::Transaction transaction(dbMain());
        // Records the day of the reminder, not of a backup: it is written once the dialog has been
        // closed, whatever the user does afterwards.
        k4::store::SystemStore::setIniValue(transaction, QStringLiteral("Settings"),
                                            QStringLiteral("SaveAlertLastSave"), today.toString(kDateFormat));
        transaction.commit();
    } catch (const k4::db::DbError& error) {
        // The old date then remains, so the reminder is due again at the next start.
        k4::db::logDbError(error);
    }
}

// ---- Size, position and closing -------------------------------------------

void TfrmMain::setSize() {
    TConfiguration configuration;
    configuration.Load();
    // The stored bounds are not applied in this case; the window returns to the size set in the
    // constructor when the user restores it.
    if (configuration.Maximized == QLatin1String("1")) {
        showMaximized();
        return;
    }
    // The start-time repair could not be saved when the file is not writable.
    RepairCoordinates(configuration);
    // toInt() turns text that is not a number into 0, so the values used here have to be the
    // repaired ones.
    ApplyBounds(QRect(configuration.MainX.toInt(), configuration.MainY.toInt(),
                      configuration.MainWidth.toInt(), configuration.MainHeight.toInt()));
}

// pos() includes the window frame and size() does not. ApplyBounds uses move() and resize(), which
// take the same measures; mixing in geometry() would shift the window by the frame at each start.
QRect TfrmMain::StoredBounds() const {
    return QRect(pos(), size());
}

void TfrmMain::ApplyBounds(const QRect& bounds) {
    resize(bounds.size());
    move(bounds.topLeft());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The child windows are asked first, as the platform's MDI parent does: a
    // window that refuses (unsaved data that fails its check) keeps the
    // program open.
    std::vector<k4::ui::MdiChild*> children;
    // The first of two passes: it only asks. Nothing is closed yet when a window refuses, so all
    // windows stay as they were. Subwindows that are not an MdiChild are not asked.
    for (QMdiSubWindow* child : mdiMain->subWindowList()) {
        if (auto* window = dynamic_cast<k4::ui::MdiChild*>(child)) {
            if (!window->CloseQuery()) {
                event->ignore();
                return;
            }
            children.push_back(window);
        }
    }
    // All agreed: they close now, so their closing work (flags, positions) runs.
    for (k4::ui::MdiChild* child : children)
        child->CloseChecked();
    // Loaded only after the children have closed, because their closing may store positions
    // through storeChildPosition. A copy loaded earlier would overwrite those when it is saved
    // below.
    TConfiguration configuration;
    configuration.Load();
    const QRect bounds = StoredBounds();
    configuration.MainX = QString::number(bounds.x());
    configuration.MainY = QString::number(bounds.y());
    configuration.MainWidth = QString::number(bounds.width());
    configuration.MainHeight = QString::number(bounds.height());
    configuration.Maximized = isMaximized() ? QStringLiteral("1") : QStringLiteral("0");
    SaveConfiguration(configuration, QStringLiteral("Größe und Position des Hauptfensters"));
    event->accept();
    QCoreApplication::quit();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const QSize outer = frameGeometry().size();
    QFont font = glbBackground->font();
    // The product name grows with the window. A frame of 1008 by 720 gives 56 + 32 = 88 points, as
    // both divisions drop the remainder.
    font.setPointSize(outer.width() / 18 + outer.height() / 22);
    glbBackground->setFont(font);
}

// ---- Commands that need no child window -----------------------------------

void TfrmMain::Beenden1Click() {
    // Goes through closeEvent, so a child window with unsaved data can still stop the program from
    // ending.
    close();
}

// Common path of the three view commands: applies the state to the window, then stores it. The
// visible change stays even if the configuration cannot be saved.
void TfrmMain::switchView(const QString& item, QString TConfiguration::*setting,
                          void (TfrmMain::*apply)(bool)) {
    TConfiguration configuration;
    configuration.Load();
    // Qt has already toggled the mark when triggered arrives, so this is the state the user wants,
    // not the old one.
    const bool on = menuItem(item)->isChecked();
    (this->*apply)(on);
    configuration.*setting = switchValue(on);
    // The item's caption names the setting for the user; the ampersand that marks the access key
    // is removed, so "&Symbolleiste" reads "Symbolleiste".
    SaveConfiguration(configuration, QStringLiteral("Ansicht \"") +
                                         menuItem(item)->text().remove(QLatin1Char('&')) + QLatin1Char('"'));
}

void TfrmMain::Symbolleiste1Click() {
    switchView(QStringLiteral("Symbolleiste1"), &TConfiguration::Toolbar, &TfrmMain::showToolBar);
}

void TfrmMain::Symbolunterschriften1Click() {
    switchView(QStringLiteral("Symbolunterschriften1"), &TConfiguration::Captions, &TfrmMain::setCaptions);
}

void TfrmMain::Statusleiste1Click() {
    switchView(QStringLiteral("Statusleiste1"), &TConfiguration::Statusbar, &TfrmMain::showStatusBar);
}

void TfrmMain::showToolBar(bool on) {
    adpMain->setVisible(on);
}

void TfrmMain::showStatusBar(bool on) {
    hsbMain->setVisible(on);
}

void TfrmMain::RavekEinfhrung1Click() {
    ShellOpen(k4::sys::programPath(QStringLiteral("daten/help/Klarion4.0_Benutzerhandbuch.htm")));
}

void TfrmMain::editAction(const char* slot) {
    // The slot is called by name, so any focused widget that has a cut, copy or paste slot serves.
    // One without it is left unchanged, and without a focused widget nothing happens.
    if (QWidget* focused = QApplication::focusWidget())
        QMetaObject::invokeMethod(focused, slot);
}

// ---- Child windows ---------------------------------------------------------

void TfrmMain::RegisterChildWindow(ChildWindow kind, ChildWindowFactory factory) {
    // A second registration of the same kind replaces the factory. Windows that are already open
    // are not affected.
    m_factories[kind] = std::move(factory);
    const ChildEntry& entry = childEntry(kind);
    // Such a window has no command; other code opens it through OpenChildWindow.
    if (!entry.menuItem)
        return;
    // The plant window has its own command because an empty database must first offer to create a
    // plant.
    if (kind == ChildWindow::Anlagen)
        RegisterCommand(QString::fromLatin1(entry.menuItem), [this] { Anlagen1Click(); });
    else
        RegisterCommand(QString::fromLatin1(entry.menuItem), [this, kind] { OpenChildWindow(kind); });
}

void TfrmMain::RegisterCreatePlantRecord(PlantRecordCreator creator) {
    // Used by Anlagen1Click, which takes the returned number as the id of the new plant. Without a
    // creator the offer ends after the question.
    m_createPlantRecord = std::move(creator);
}

void TfrmMain::RegisterPlantExport(PlantExportFunction exporter) {
    m_plantExport = std::move(exporter);
}

// True means only that an exporter was registered and has returned; it says nothing about the
// result of the export.
bool TfrmMain::ExportPlants(const PlantExportIds& plants) const {
    if (!m_plantExport)
        return false;
    // A copy: the export may run a local event loop in which the registration changes.
    const PlantExportFunction exporter = m_plantExport;
    exporter(plants);
    return true;
}

// Makes a menu item live, and with it the toolbar button bound to it. The name must stand in
// kMenu; an unknown one throws before the command table is changed.
void TfrmMain::RegisterCommand(const QString& menuItemName, std::function<void()> command) {
    QAction* item = menuItem(menuItemName);
    if (!item)
        throw std::logic_error("no menu item " + menuItemName.toStdString());
    m_commands.insert(menuItemName, std::move(command));
    item->setEnabled(true);
}

// The windows' captions must be built with this method: FindChildWindow compares them with exactly
// this text.
QString TfrmMain::ChildCaption(const QString& name) const {
    return ProductCaption + QStringLiteral("  |  ") + name;
}

QMdiSubWindow* TfrmMain::childByCaption(const QString& caption) const {
    for (QMdiSubWindow* child : mdiMain->subWindowList()) {
        if (child->windowTitle() == caption)
            return child;
    }
    return nullptr;
}

bool TfrmMain::FormDetect(const QString& caption) const {
    return childByCaption(caption) != nullptr;
}

// Finds an open window without creating one. The flag, or the caption where there is none, decides
// first; so a remembered pointer is not returned for a window whose flag is already cleared.
QWidget* TfrmMain::FindChildWindow(ChildWindow kind) {
    const ChildEntry& entry = childEntry(kind);
    const QString caption = ChildCaption(s(entry.captionName));
    const bool exists = entry.flag ? this->*entry.flag : FormDetect(caption);
    if (!exists)
        return nullptr;
    if (QWidget* known = m_children[kind])
        return known;
    // Reached when no pointer is kept, for instance for a window that createChild did not make. It
    // can still return null despite a set flag, and OpenChildWindow then creates a new window.
    return childByCaption(caption);
}

// Opens the window or brings the existing one to the front, so a kind opened this way does not
// appear twice. Returns null when no factory is registered or the factory gives no window.
QWidget* TfrmMain::OpenChildWindow(ChildWindow kind) {
    if (!m_factories.count(kind))
        return nullptr;
    WaitCursor wait;
    repaint();
    // Must come after WaitCursor, which runs pending events: a window could be closed by them, and
    // a pointer found earlier would be stale.
    if (QWidget* existing = FindChildWindow(kind)) {
        bringToFront(existing);
        return existing;
    }
    return createChild(kind);
}

void TfrmMain::bringToFront(QWidget* window) {
    // Restores a minimised window first; raising alone would leave it as an icon.
    window->showNormal();
    window->raise();
    if (auto* child = qobject_cast<QMdiSubWindow*>(window))
        mdiMain->setActiveSubWindow(child);
    else
        window->activateWindow();
}

// Expects a registered factory, as at() throws without one; OpenChildWindow tests this beforehand.
QWidget* TfrmMain::createChild(ChildWindow kind) {
    // The window may delete itself while it is shown or run as a dialog. The guarded pointer then
    // becomes null, which is tested again after each such step and may be what the method returns.
    QPointer<QWidget> window = m_factories.at(kind)(*this);
    if (!window)
        return nullptr;
    m_children[kind] = window;
    if (auto* child = qobject_cast<QMdiSubWindow*>(window)) {
        mdiMain->addSubWindow(child);
        child->show();
        if (window)
            mdiMain->setActiveSubWindow(child);
        // The cast of a null pointer gives null, so a window that vanished in show() skips this
        // step too.
        if (auto* mdiChild = dynamic_cast<k4::ui::MdiChild*>(window.data());
            mdiChild && childEntry(kind).firstPage)
            mdiChild->ShowFirstPage();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // Blocks until the dialog is closed, so the caller gets control back only afterwards.
        dialog->exec();
    } else {
        window->show();
    }
    return window;
}

std::optional<QPoint> TfrmMain::storedChildPosition(const QString& positionName) {
    TConfiguration configuration;
    configuration.Load();
    const ChildPosition* keys = childPosition(positionName);
    // Here the setting must read exactly "Enabled"; an empty or unknown value means no stored
    // position, the reverse of the rule in switchedOn. Without a result the caller has to choose
    // the position itself.
    if (!keys || configuration.ReturnToPosition != QLatin1String("Enabled"))
        return std::nullopt;
    return QPoint(StrToIntDef0(configuration.*keys->x), StrToIntDef0(configuration.*keys->y));
}

// Stores the position even while ReturnToPosition is off, so the last one is at hand when the
// setting is switched on.
void TfrmMain::storeChildPosition(const QString& positionName, const QPoint& position) {
    const ChildPosition* keys = childPosition(positionName);
    if (!keys)
        return;
    TConfiguration configuration;
    configuration.Load();
    configuration.*keys->x = QString::number(position.x());
    configuration.*keys->y = QString::number(position.y());
    SaveConfiguration(configuration,
                      QStringLiteral("Position des Fensters \"") + positionName + QLatin1Char('"'));
}

// ---- Commands that open or serve child windows ---------------------------------

void TfrmMain::Anlagen1Click() {
    // With the window open the count is not queried; it only has to be brought to the front, even
    // if its plants have been deleted meanwhile.
    if (AnlagenOpen || plantCount() != 0) {
        OpenChildWindow(ChildWindow::Anlagen);
        return;
    }
    ShowDialog(QStringLiteral("Anlagenformular nicht geöffnet"),
               QStringLiteral("Keine Anlagen vorhanden. Bitte importieren Sie Wartungsdaten mit dem "
                              "Importformular."),
               kOkButton);
    const int answer = ShowDialog(
        QStringLiteral("Anlage erstellen"), QStringLiteral("Möchten Sie eine Anlage selbst anlegen?"),
        button(QStringLiteral("&Ja"), QStringLiteral("Eine erste Anlage selbst erstellen")),
        button(QStringLiteral("&Nein"), QStringLiteral("Keine Anlage selbst erstellen")));
    if (answer != k4::sys::kDialogFirst || !m_createPlantRecord)
        return;
    // Set before the window is opened, so that the new plant is already the selected one while the
    // window is being built.
    SelectedAnlID = QString::number(m_createPlantRecord());
    // The result is null when the window is not registered or not an MdiChild; the new record
    // exists all the same.
    if (auto* window = dynamic_cast<k4::ui::MdiChild*>(OpenChildWindow(ChildWindow::Anlagen)))
        window->ShowFirstPage();
}

void TfrmMain::showSaveMessage(const QString& title, const QString& text) {
    ShowDialog(title, text, kOkButton);
}

void TfrmMain::Speichern1Click() {
    WaitCursor wait;
    const QString notSaved = QStringLiteral("Daten nicht gespeichert");
    QMdiSubWindow* active = mdiMain->currentSubWindow();
    if (!active) {
        showSaveMessage(notSaved, QStringLiteral("Es ist kein Unterfenster geöffnet!"));
        return;
    }
    // A window takes part in saving by implementing ISaveableChild; the cast finds this out
    // without knowing the window's class.
    auto* saveable = dynamic_cast<ISaveableChild*>(active);
    if (!saveable) {
        showSaveMessage(notSaved,
                        QStringLiteral("Es ist kein Unterfenster mit \"speicherbaren\" Daten geöffnet!"));
        return;
    }
    // A form that fails its check ends the command with no message from here, and WriteForm is not
    // called.
    if (!saveable->FormOkay())
        return;
    SaveResult result;
    try {
        result = saveable->WriteForm();
    } catch (const k4::db::DbError& error) {
        k4::db::logDbError(error);
        result = SaveResult::failed(QStringLiteral("Die Datenbank hat die Änderungen nicht angenommen."));
    }
    const QString name = saveable->SavedDataName();
    switch (result.outcome) {
    case SaveResult::Outcome::Written:
        showSaveMessage(QStringLiteral("Daten gespeichert"), name + QStringLiteral(" gespeichert."));
        break;
    case SaveResult::Outcome::ReadOnly:
        showSaveMessage(notSaved,
                        name + QStringLiteral(" nicht gespeichert: Das Fenster zeigt die Daten nur "
                                              "an, weil sie an einem anderen Arbeitsplatz bearbeitet "
                                              "werden."));
        break;
    case SaveResult::Outcome::Failed:
        // A failure without a reason of its own gets a general sentence, so the message does not
        // break off after the colon.
        showSaveMessage(notSaved, name + QStringLiteral(" nicht gespeichert: ") +
                                      (result.reason.isEmpty()
                                           ? QStringLiteral("Die Daten konnten nicht geschrieben werden.")
                                           : result.reason));
        break;
    }
}

void TfrmMain::alleschlieen1Click() {
    // Each window runs its own close check; a window that refuses stays open.
    for (QMdiSubWindow* child : mdiMain->subWindowList())
        child->close();
}

// ---- Printing ------------------------------------------------------------------

void TfrmMain::TakeScreenShot(QWidget* window) {
    TConfiguration configuration;
    configuration.Load();
    // The child window may be closed and freed while events are processed, here
    // or during the print dialog: it is asked only while it exists, and nothing
    // of it is needed after the picture is taken.
    const QPointer<QWidget> child(window);
    // Lets pending layout and paint work finish, so the picture shows the current state.
    QApplication::processEvents();
    // The parameter is only compared with null here, as it may already dangle; from now on the
    // window is reached through the guarded pointer. When the setting is not "1", or no window is
    // given, the main window is pictured.
    const bool childOnly = configuration.MDIClient == QLatin1String("1") && window;
    if (childOnly && !child)
        return; // the window to picture is gone
    QWidget* source = childOnly ? child.data() : this;
    const QDateTime now = k4::sys::services().now();
    const QString title = childOnly ? source->windowTitle() + QStringLiteral(" [Screenshot] - ") +
                                          now.date().toString(kDateFormat) + QStringLiteral(" - ") +
                                          now.time().toString(kTimeFormat)
                                    : windowTitle() + QStringLiteral(" [Screenshot]");
    const QString file = k4::sys::programPath(childOnly ? kScreenShotClient : kScreenShotHost);

    // Picture and resolution are copied out before the print dialog opens. The source may
    // disappear while the dialog runs, so it must not be used after these lines.
    const QImage picture = source->grab().toImage();
    const int pictureDpiX = source->logicalDpiX();
    const int pictureDpiY = source->logicalDpiY();
    // The file is written before the printer is asked for; if it cannot be written, nothing is
    // printed. After a cancelled dialog the file remains.
    if (!picture.save(file, "BMP")) {
        k4::sys::services().messageBox(
            {ProductCaption,
             QStringLiteral("Die Datei \"") + file + QStringLiteral("\" kann nicht geschrieben werden."),
             k4::sys::MessageIcon::Critical});
        return;
    }
    if (!k4::sys::services().printDialog(*m_printer, this))
        return;
    if (!PrintScreenShot(*m_printer, title, picture, pictureDpiX, pictureDpiY)) {
        k4::sys::services().messageBox({ProductCaption,
                                        QStringLiteral("Der Druckauftrag konnte nicht gestartet werden."),
                                        k4::sys::MessageIcon::Critical});
    }
}

void TfrmMain::Druckereinrichten1Click() {
    k4::sys::services().printDialog(*m_printer, this);
}

void TfrmMain::Seiteeinrichten1Click() {
    k4::sys::services().pageSetupDialog(*m_pageSetup, this);
}

void TfrmMain::Rechtsquellen1Click() {
    ShellOpen(WebLinks::Load().LegalSourcesPage());
}

// ---- Program entry --------------------------------------------------------

std::unique_ptr<TfrmMain> StartProgram(InstanceGuard& guard, const WindowRegistration& registerWindows) {
    // A null result from this function means an orderly end without a window: the guard could not
    // be claimed, the splash screen declined or a start-up check refused. Errors leave it as
    // exceptions.
    if (!guard.Claim())
        return nullptr;
    // Qt's own dialogs (files, printing) speak German as the program does.
    k4::ui::InstallGermanQtTranslations();
    auto main = std::make_unique<TfrmMain>();
    // The menu must exist before registration, since RegisterCommand looks up its items, and the
    // commands are wanted before the window is shown.
    if (registerWindows)
        registerWindows(*main);
    // The main window is the parent and deletes the splash screen with itself, on the early
    // returns below as well.
    auto* splash = new TfrmSplashScreen(
        {QStringLiteral("Auswertungsmodul für die Kommunen"), QStringLiteral("-  Bundesdeutsche Version  -")},
        main.get());
    splash->show();
    splash->repaint();
    if (!splash->FormActivate())
        return nullptr;
    // The main window is on the screen while the start-up checks ask.
    main->show();
    if (!main->FormShow())
        return nullptr;
    // The checks run at the constructor's size of 1000 by 685; the stored bounds or the maximised
    // state are applied once the program may go on.
    main->setSize();
    // The guard outlives the window in ProgramEntry, so the callback holds a guarded pointer and
    // does nothing once the window is gone.
    guard.setRaiseRequested([window = QPointer<TfrmMain>(main.get())] {
        if (!window)
            return;
        // Removes the minimised bit alone, so a maximised window comes back maximised.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });
    return main;
}

int ProgramEntry(const WindowRegistration& registerWindows) {
    try {
        // Declared before the window and therefore destroyed after it, so the guard exists for as
        // long as the window does.
        InstanceGuard guard;
        const std::unique_ptr<TfrmMain> main = StartProgram(guard, registerWindows);
        // An orderly refusal has already been explained to the user and is no error, hence 0;
        // exceptions that reach the handler below are logged and give 1.
        if (!main)
            return 0;
        return k4::ui::RunMainLoop();
    } catch (const std::exception& error) {
        k4::db::logFailure(QString::fromLocal8Bit(error.what()));
        return 1;
    }
}

} // namespace k4::core
