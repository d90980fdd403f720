#pragma once

// The plant window's list of the plant's maintenances with its buttons
// "Öffnen", "Neu" and "Löschen", the computed date of the next maintenance and
// the hand-over to the maintenance window. Built on the plant window's first
// sub-page; the plant window calls FillGrids and CalcWartungstermin where it
// loads a plant.

#include "PlantWindowContext.h"

#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace k4::ui {
class ColumnComboBox;
class StringGrid;
} // namespace k4::ui

namespace k4::plants {

// The widgets of the plant window the list works with.
struct MaintenanceListWidgets {
    QWidget* window = nullptr;                  // holds the plant's check boxes and the next-date picker
    QWidget* page = nullptr;                    // the sub-page the list is built on
    QComboBox* frequency = nullptr;             // maintenances per year
    const ui::ColumnComboBox* states = nullptr; // the plant's state as chosen
};

class MaintenanceListSection {
public:
    MaintenanceListSection(PlantWindowContext& context, const MaintenanceListWidgets& widgets);

    // Fills the list of the plant shown and enables its buttons.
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
    // Copies the plant's latest other maintenance into the new one, all or
    // nothing. The reason, when the copy stopped (a stored date that is no
    // date, a database error) and nothing was copied.
    std::optional<QString> CopyWartung(int newWrtId);

    ui::StringGrid* asgWartungen1;
    QPushButton* agbWartungOeffnen1;
    QPushButton* agbWartungNeu1;
    QPushButton* agbWartungLoeschen1;
    QLineEdit* edtDatumNaechsteWartungMonat;
    QLineEdit* edtDatumNaechsteWartungJahr;
    QLineEdit* aedLetzteWartung;
    QPushButton* agbDatumUebernehmen;

private:
    void build();
    bool ticked(const QString& name) const;
    template <std::size_t N> std::array<bool, N> tickedParts(const char* pattern) const;
    int selectedWrtId() const;
    bool maintenanceWindowExists() const;
    bool maintenanceWindowRegistered() const;
    bool shownMaintenanceRated() const;
    int createMaintenance();
    // Deletes the new maintenance a stopped copy left empty; what the user is told about it.
    QString removeUncopied(int newWrtId);
    void showMaintenanceWindow(const QString& wrtId);
    void showNoMonth();

    PlantWindowContext& m_context;
    MaintenanceListWidgets m_widgets;
    bool m_readOnly = false;
};

} // namespace k4::plants
