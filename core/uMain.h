#pragma once

#include "ChildWindows.h"

#include "platform/ui/MdiChild.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPrinter;
class QStatusBar;
class QToolBar;
class QKeyEvent;
class QToolButton;

namespace k4::core {

class TConfiguration;
class InstanceGuard;

// The multi-document main window of Klarion4: menus, tool bar, status bar, the
// background caption, the start-up checks, the commands, the child windows
// registered with it and the hand-over fields through which the child windows
// tell each other what to show.
class TfrmMain : public QMainWindow, public k4::ui::MdiChildHost {
public:
    // FormCreate: program folder, configuration repair and view settings,
    // status texts, the shared connection (not yet connected).
    TfrmMain();
    ~TfrmMain() override;

    // FormShow: connects the shared connection and runs the start-up checks in
    // their order. false: the program ends here; no later check has run. An
    // import lock or database version that cannot be read ends it too.
    bool FormShow();
    // Applies the stored size and position.
    void setSize();
    // The place and size as the configuration keeps them: the outer top-left
    // corner and the size inside the frame. ApplyBounds is the way back, so a
    // round trip leaves the window where it is.
    QRect StoredBounds() const;
    void ApplyBounds(const QRect& bounds);
    void setCaptions(bool showCaptions);
    // The start-time repair of the configuration file.
    void TestCoordinates();
    void TestData();

    // ---- Child windows --------------------------------------------------
    // The windows of the later folders, registered at start-up. Until a
    // window is registered, its menu item and tool-bar button stay disabled.
    void RegisterChildWindow(ChildWindow kind, ChildWindowFactory factory);
    // The plant folder's operation that creates a plant with its default rows.
    void RegisterCreatePlantRecord(PlantRecordCreator creator);
    // The data exchange's plant export, which the plant window's "E&xport" runs.
    void RegisterPlantExport(PlantExportFunction exporter);
    bool PlantExportRegistered() const { return static_cast<bool>(m_plantExport); }
    // Runs the registered export; false when none is registered.
    bool ExportPlants(const PlantExportIds& plants) const;
    // A command of a menu item that opens no child window (the reports, the
    // update check); the item is enabled from here on.
    void RegisterCommand(const QString& menuItemName, std::function<void()> command);

    // Shows the window of this kind: the existing one, restored and brought to
    // the front, or a new one. Returns it, or nothing when the kind is not
    // registered or the window has closed again already.
    QWidget* OpenChildWindow(ChildWindow kind);
    // true once a factory for the kind is registered: commands that open the
    // window stay disabled until then.
    bool HasChildWindow(ChildWindow kind) const { return m_factories.count(kind) > 0; }
    // The window of this kind while it exists (the plant window for the
    // maintenance window's refresh of its list), else nothing.
    QWidget* FindChildWindow(ChildWindow kind);
    // true when a child window's caption equals the text exactly.
    bool FormDetect(const QString& caption) const;
    // ProductCaption + "  |  " + name: the caption of a child window.
    QString ChildCaption(const QString& name) const;

    // Prints a picture of the given window or of the whole main window, as
    // the configuration's screenshot mode says, with a title line.
    void TakeScreenShot(QWidget* window);

    // k4::ui::MdiChildHost
    std::optional<QPoint> storedChildPosition(const QString& positionName) override;
    void storeChildPosition(const QString& positionName, const QPoint& position) override;
    void printScreenShot(QWidget* window) override { TakeScreenShot(window); }

    QAction* menuItem(const QString& name) const { return m_menuItems.value(name); }
    QToolButton* toolButton(const QString& name) const { return m_toolButtons.value(name); }

    // Constants.
    QString ProductCaption;
    QString RequiredDBVersion;
    QString RequiredDBDate;
    // The version text of the database server the installation provides; the
    // start-up says when another server answers.
    QString StandardServerVersion;

    // Hand-over fields of the child windows.
    QString SelectedAnlID;
    QString SelectedWrtID;
    bool AnlagenOpen = false;
    bool WartungenOpen = false;
    bool EinstellungenOpen = false;
    bool SucheOpen = false;
    bool ImportOpen = false;
    bool DatensperrungOpen = false;
    bool AuswertungOpen = false;

    QMdiArea* mdiMain;
    QToolBar* adpMain;
    QStatusBar* hsbMain;
    QLabel* glbBackground;
    std::array<QLabel*, 8> statusPanels{};

protected:
    void closeEvent(QCloseEvent* event) override;   // FormCloseQuery, FormClose
    void resizeEvent(QResizeEvent* event) override; // FormResize
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isMenuShortcut(const QKeyEvent& key) const;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildBackground();
    void applyViewSettings();
    void updateClock();
    void showChildHint(QWidget* underMouse);

    bool importLockAllowsStart();
    void refuseStart(const QString& reason);
    bool databaseVersionAllowsStart();
    void checkServerVersion();
    void checkBackupReminder();

    void runCommand(const QString& menuItemName);
    QWidget* createChild(ChildWindow kind);
    void bringToFront(QWidget* window);
    QMdiSubWindow* childByCaption(const QString& caption) const;

    // Commands.
    void Anlagen1Click();
    void Speichern1Click();
    void showSaveMessage(const QString& title, const QString& text);
    void Druckereinrichten1Click();
    void Seiteeinrichten1Click();
    void alleschlieen1Click();
    void Rechtsquellen1Click();
    void Beenden1Click();
    void Symbolleiste1Click();
    void Symbolunterschriften1Click();
    void Statusleiste1Click();
    void RavekEinfhrung1Click();
    void switchView(const QString& item, QString TConfiguration::*setting, void (TfrmMain::*apply)(bool));
    void showToolBar(bool on);
    void showStatusBar(bool on);
    void editAction(const char* slot);

    QHash<QString, std::function<void()>> m_commands;
    std::map<ChildWindow, ChildWindowFactory> m_factories;
    std::map<ChildWindow, QPointer<QWidget>> m_children;
    PlantRecordCreator m_createPlantRecord;
    PlantExportFunction m_plantExport;
    std::unique_ptr<QPrinter> m_printer;   // the printer of the print dialog
    std::unique_ptr<QPrinter> m_pageSetup; // what the page setup dialog shows
    QHash<QString, QAction*> m_menuItems;
    QHash<QString, QToolButton*> m_toolButtons;
    QTimer m_clock;
};

// The main window while it exists; the child windows read the hand-over
// fields through it.
TfrmMain* frmMain();

// Everything before the message loop: the single-instance guard, the main
// window, the splash window with its probe and the start-up checks. Returns
// the main window, shown at its stored size and position, or nothing when the
// program ends before the message loop runs.
// registerWindows registers the child windows and commands of the later
// folders with the new main window before anything is shown.
using WindowRegistration = std::function<void(TfrmMain&)>;
std::unique_ptr<TfrmMain> StartProgram(InstanceGuard& guard, const WindowRegistration& registerWindows = {});

// The program: StartProgram, then the message loop. Returns the exit code.
int ProgramEntry(const WindowRegistration& registerWindows = {});

} // namespace k4::core
