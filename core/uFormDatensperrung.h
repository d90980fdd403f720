#pragma once

// The data-lock window: the administrator's tool for locks that a
// workstation left behind. It lists the plants whose customer row holds a
// lock and the holder of the settings lock, each with whether its holder
// still has a connection to the database (a lock without one was left
// behind), and clears them after warnings.

#include "platform/ui/MdiChild.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace k4::ui {
class PageControl;
class StringGrid;
} // namespace k4::ui

namespace k4::core {

class TfrmMain;

class TfrmDatensperrung : public k4::ui::MdiChild {
public:
    // FormCreate: builds and fills the window, then warns once; it opens on
    // the page of the other locked objects.
    explicit TfrmDatensperrung(TfrmMain& main);

    void BuildForm();
    void ClearForm();
    void FillForm();
    void FillGrids();
    bool FormOkay() const { return true; }
    // ClearForm, FillForm and FillGrids: what "&Einlesen" does.
    void Reload();
    // The main window's command shows the page of the locked plants.
    void ShowFirstPage() override;

    k4::ui::PageControl* apcDatensperrung;
    k4::ui::StringGrid* asgAnlagen;
    QPushButton* agbAEntsperren;
    QPushButton* agbAAlleKEntsperren;
    QLabel* lblEinstellungen;
    QLineEdit* edtEinstellungen;
    // Whether the settings lock's holder is still connected; empty while free.
    QLabel* lblEinstellungenVerbindung;
    QLabel* imgGesperrt;
    QLabel* imgOffen;
    QPushButton* agbEEntsperren;
    QPushButton* agbEinlesen;
    QPushButton* agbSchliessen;
    QPushButton* btnClear;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    QWidget* buildPlantsPage();
    QWidget* buildOtherObjectsPage();
    void agbAEntsperrenClick();
    void agbAAlleKEntsperrenClick();
    void agbEEntsperrenClick();
    // Asks the unlock question; true for "&Ja".
    bool confirmed(const QString& title, const QString& question, const QString& yesHint,
                   const QString& noHint);
    void showLockState(bool locked);
    void emptyPlantRows();

    bool m_focusSet = false;
    TfrmMain& m_main;
};

} // namespace k4::core
