#pragma once

// The pages " Weitergehende Behandlungen " and " Sonstiges ": loading the kind
// tab of each further treatment by the plant's process, the treatments of the
// maintenance with their keys and checklists, and the other checks with the
// tabs and rows the plant's pump shafts, buffer tank, sludge composting and
// discharge call for; writing the treatments' and the other checks' checklists.

#include "ChecklistGrids.h"

#include "store/RowValues.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;

namespace k4::ui {
class NotesMemo;
class PageControl;
} // namespace k4::ui

namespace k4::store {
class MaintenanceWriteStore;
}

namespace k4::maintenance {

constexpr int kTreatmentCount = 3;
constexpr int kTreatmentKindCount = 4;

// The controls of both pages, as both the load and the save use them.
struct TreatmentPageControls {
    k4::ui::PageControl* mainPages = nullptr;                        // apcWartungen
    k4::ui::PageControl* treatmentTabs = nullptr;                    // apcWeitgb: treatment n at n - 1
    std::array<k4::ui::PageControl*, kTreatmentCount> kindTabs = {}; // apcWB1..3
    std::array<QLineEdit*, kTreatmentCount> rowIds = {};             // aedWrtWeitgbID1..3
    // Per treatment the grids of its kind tabs, in tab order.
    std::array<std::array<ChecklistGrid, kTreatmentKindCount>, kTreatmentCount> grids = {};
    k4::ui::NotesMemo* remarks = nullptr;                        // memWBSonstige
    k4::ui::PageControl* otherChecksTabs = nullptr;              // apcSonstiges
    ChecklistGrid pumpShafts, bufferTank, composting, discharge; // asgSonstPS, PB, SK, KE

    static TreatmentPageControls of(const QWidget& root, const std::vector<ChecklistGrid>& grids);
};

// What the steps read, as the load fetched it.
struct TreatmentRows {
    const std::vector<store::RowValues>& plantTreatments;       // "tblanl_weitgb"
    const std::vector<store::RowValues>& maintenanceTreatments; // "tblwrt_weitgb"
    QString remarks;                                            // "tblwrt"."BehobeneMaengel"
    const store::RowValues& otherChecks;                        // "tblwrt_sonst"
    const std::vector<store::RowValues>& pumpShafts;            // "tblanl_ps"
    const store::RowValues& bufferTank;                         // "tblanl_pufbehaelter"
    const std::vector<store::RowValues>& plantStages;           // "tblanl_bio"
    const store::RowValues& discharge;                          // "tblanl_einleitung"
};

// The page " Weitergehende Behandlungen ": kinds, treatments, the page itself, the remarks.
void loadFurtherTreatmentPage(const TreatmentPageControls& controls, const TreatmentRows& rows);
// The page " Sonstiges ": pump shafts, buffer tank, sludge composting, control and discharge.
void loadOtherChecksPage(const TreatmentPageControls& controls, const TreatmentRows& rows);

// Writes the four grids of each treatment in turn, treatment 1 first, into the
// treatment row its key names; a treatment without its key is not written.
void writeFurtherTreatmentPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer);
// Writes the pump shafts, buffer tank, sludge composting and discharge grids
// into the other-checks row of the maintenance `wrtId`.
void writeOtherChecksPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer,
                          int wrtId);

// The kind tab (0 filtration, 1 pond, 2 P-elimination, 3 hygienisation) of a
// treatment's process ("Verfahren"); none for every other process.
std::optional<int> treatmentKindTab(qint64 process);

// What the discharge makes of a row of the control-and-discharge grid.
enum class RowVisibility { Unchanged, Shown, Hidden };
// Rows 1 to 14 of the grid (element r - 1) for where the plant discharges
// ("EinlEinleitungIn") and how it infiltrates ("K4Grundwasser").
std::array<RowVisibility, 14> dischargeRowVisibility(qint64 dischargeInto, qint64 infiltration);

} // namespace k4::maintenance
