#pragma once

// The plant window's list of the plant's maintenances with its buttons
// "Öffnen", "Neu" and "Löschen", the computed date of the next maintenance and
// the hand-over to the maintenance window. Built on the plant window's first
// sub-page; the plant window calls FillGrids and CalcWartungstermin where it
// loads a plant.

#include <QString>

class QLineEdit;
class QPushButton;
class TfrmAnlagen;

namespace k4::core {
class IMaintenanceWindow;
}

namespace k4::ui {
class StringGrid;
}

class TMaintenanceList {
public:
    explicit TMaintenanceList(TfrmAnlagen& window);

    // Fills the list of the plant in aedAnlagenID and enables its buttons.
    void FillGrids();
    // Computes month and year of the next maintenance. false: a stored date is
    // no date; the user has been told and the fields keep their texts.
    bool CalcWartungstermin();
    // "Neu" and "Löschen" follow the plant's record lock.
    void showReadOnly(bool readOnly);

    // Events.
    void agbWartungOeffnen1Click();
    void agbWartungNeu1Click();
    void agbWartungLoeschen1Click();
    void agbDatumUebernehmenClick();
    // Copies the plant's latest other maintenance into the new one. false: the
    // copy stopped at a stored date that is no date or at a database error.
    bool CopyWartung(int newWrtId);

    k4::ui::StringGrid* asgWartungen1;
    QPushButton* agbWartungOeffnen1;
    QPushButton* agbWartungNeu1;
    QPushButton* agbWartungLoeschen1;
    QLineEdit* edtDatumNaechsteWartungMonat;
    QLineEdit* edtDatumNaechsteWartungJahr;
    QLineEdit* aedLetzteWartung;
    QPushButton* agbDatumUebernehmen;

private:
    void build();
    int anlId() const;
    int selectedWrtId() const;
    bool maintenanceWindowExists() const;
    bool maintenanceWindowRegistered() const;
    bool shownMaintenanceRated() const;
    int createMaintenance();
    void showMaintenanceWindow(const QString& wrtId);
    void showNoMonth();

    TfrmAnlagen& m_window;
    bool m_readOnly = false;
};
