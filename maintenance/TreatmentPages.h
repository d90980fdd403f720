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

// The controls of both pages, as both the load and the save use them. The
// grids come when the pages are built (ChecklistGrid::grid stays null until then).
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

    // The controls of both pages; a grid that `grids` does not hold yet is
    // one of its family without its control.
    static TreatmentPageControls of(const QWidget& root, const std::vector<ChecklistGrid>& grids);
    // Every grid of both pages, the treatments' first.
    std::vector<ChecklistGrid> allGrids() const;
};

// The families whose grids stand on both pages, in catalogue order, with their number of grids.
const std::vector<std::pair<ChecklistFamily, int>>& treatmentPageFamilies();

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

// A row of a grid shown at its height or hidden.
struct ChecklistRowShown {
    ChecklistFamily family;
    int row = 0;
    bool shown = false;
};

// What a load puts into the grids of both pages: each treatment's row (none
// where the maintenance has no row for it: its grids stay as they are), the
// other checks' row, and the grid rows it shows or hides, in order. Kept by
// the window while the pages are not built.
struct TreatmentGridLoad {
    std::array<std::optional<store::RowValues>, kTreatmentCount> treatments;
    store::RowValues otherChecks;
    std::vector<ChecklistRowShown> rows;
};

// The page " Weitergehende Behandlungen ": kinds, treatments, the page itself,
// the remarks; their grids are loaded by loadTreatmentGrids.
void loadFurtherTreatmentPage(const TreatmentPageControls& controls, const TreatmentRows& rows);
// The page " Sonstiges ": the tabs for pump shafts, buffer tank, sludge
// composting, control and discharge; their grids are loaded by loadTreatmentGrids.
void loadOtherChecksPage(const TreatmentPageControls& controls, const TreatmentRows& rows);
// What the load puts into both pages' grids.
TreatmentGridLoad treatmentGridLoad(const TreatmentRows& rows);
// Puts a load into the built grids of both pages: the treatments' and the
// other checks' ticks and entries, then the rows shown or hidden.
void loadTreatmentGrids(const TreatmentPageControls& controls, const TreatmentGridLoad& load);

// Writes the four grids of each treatment in turn, treatment 1 first, into the
// treatment row its key names; a treatment without its key is not written.
// Grids not built are not written (their stored columns stay as they are).
void writeFurtherTreatmentPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer);
// Writes the pump shafts, buffer tank, sludge composting and discharge grids
// into the other-checks row of the maintenance `wrtId`; none while not built.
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
