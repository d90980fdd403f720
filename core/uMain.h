#pragma once

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class TConfiguration;
class TInstanceGuard;

// The multi-document main window of Klarion4: menus, tool bar, status bar, the
// background caption, the start-up checks and the hand-over fields through
// which the child windows tell each other what to show.
class TfrmMain : public QMainWindow {
public:
    // FormCreate: program folder, configuration repair and view settings,
    // status texts, the shared connection (not yet connected).
    TfrmMain();
    ~TfrmMain() override;

    // FormShow: connects the shared connection and runs the start-up checks in
    // their order. false: the program ends here; no later check has run.
    bool FormShow();
    // Applies the stored size and position.
    void setSize();
    void setCaptions(bool showCaptions);
    // The start-time repair of the configuration file.
    void TestCoordinates();
    void TestData();

    QAction* menuItem(const QString& name) const { return m_menuItems.value(name); }
    QToolButton* toolButton(const QString& name) const { return m_toolButtons.value(name); }

    // Constants.
    QString ProductCaption;
    QString RequiredDBVersion;
    QString RequiredDBDate;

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

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildBackground();
    void applyViewSettings();
    void updateClock();

    bool importLockAllowsStart();
    bool databaseVersionAllowsStart();
    void checkServerVersion();
    void checkBackupReminder();

    // Commands that need no child window.
    void Beenden1Click();
    void Symbolleiste1Click();
    void Symbolunterschriften1Click();
    void Statusleiste1Click();
    void RavekEinfhrung1Click();
    void switchView(const QString& item, QString TConfiguration::*setting, void (TfrmMain::*apply)(bool));
    void showToolBar(bool on);
    void showStatusBar(bool on);
    void editAction(const char* slot);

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
std::unique_ptr<TfrmMain> StartProgram(TInstanceGuard& guard);

// The program: StartProgram, then the message loop. Returns the exit code.
int ProgramEntry();
