#pragma once

// The settings window: the workstation's settings kept in the configuration
// file and the database-wide backup reminder. Only one workstation at a time
// may change them: the window takes the settings lock when it is shown and
// gives it back when it closes; without the lock it is read-only.

#include "ChildWindows.h"

#include "platform/ui/MdiChild.h"

#include <QString>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace k4::ui {
class PageControl;
class SpinEdit;
} // namespace k4::ui

namespace k4::core {

class TfrmMain;

class TfrmEinstellungen : public k4::ui::MdiChild, public ISaveableChild {
public:
    // FormCreate: builds the pages and reads the values.
    explicit TfrmEinstellungen(TfrmMain& main);

    void FillForm();
    // ISaveableChild: the main window's save command.
    QString SavedDataName() const override { return QStringLiteral("Einstellungen"); }
    bool FormOkay() override { return true; }
    // Writes the window back; nothing while the window does not hold the lock.
    SaveResult WriteForm() override;
    bool holdsLock() const { return m_holdsLock; }

    k4::ui::PageControl* apcEinstellungen;
    QCheckBox* chkDBSicherung;
    k4::ui::SpinEdit* asbMainX;
    k4::ui::SpinEdit* asbMainY;
    k4::ui::SpinEdit* asbWidth;
    k4::ui::SpinEdit* asbHeight;
    QPushButton* agbWerteUebernehmen;
    QPushButton* agbWerteAnwenden;
    QCheckBox* chkUnterfensterPosition;
    QPushButton* agbUnterfensterZuruecksetzen;
    QLineEdit* adeImportpfad;
    QLineEdit* adeAblagepfad;
    QPushButton* agbImportpfadStandard;
    QPushButton* agbAblagepfadStandard;
    QPushButton* agbScreenshotLoeschen;
    QCheckBox* chkMaximiert;
    QCheckBox* chkScreenshot;
    QLineEdit* aedIPAdresse;
    QPushButton* agbSpeichern;
    QPushButton* agbEinlesen;
    QPushButton* agbSchliessen;

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    // Closing saves the window; FormClose gives the lock back.
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void FormShow();
    void takeLockOrOpenReadOnly();
    void tellIfNotWritten(const SaveResult& result);
    void openReadOnly();
    // Saves as "S&peichern" and closing do; a lock taken away meanwhile is
    // reported, since nothing was saved.
    void saveAndTellFailure();
    void agbWerteUebernehmenClick();
    void agbWerteAnwendenClick();
    void chkMaximiertClick(bool checked);
    void agbUnterfensterZuruecksetzenClick();
    void agbScreenshotLoeschenClick();

    QWidget* buildGeneralPage();
    QWidget* buildMainWindowPage();
    QWidget* buildChildWindowPage();
    QWidget* buildPathsPage();
    QWidget* buildScreenshotPage();
    QLineEdit* addFolderRow(QWidget* page, const QString& caption, const QString& hint,
                            const QString& chooserTitle, QPushButton*& standardButton);

    // The four fields of the main window's place and size, with the text
    // each was loaded from: a value the user did not change is written back
    // as it was stored, even when it lies outside the field's range.
    struct StoredSpin {
        k4::ui::SpinEdit* field;
        QString storedText;
        QString shownText;
    };
    std::array<StoredSpin, 4> m_mainSpins{};
    QString writtenText(const StoredSpin& spin) const;

    // Only a window that holds the settings lock writes and releases it.
    bool m_holdsLock = false;
    QString m_lockHolder; // the holder text the lock was taken as
    bool m_shown = false;
    TfrmMain& m_main;
};

} // namespace k4::core
