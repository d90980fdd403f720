#pragma once

// The page " Biologische Reinigungen ": loading the process type of each
// biological stage, which stage tabs and grids show, the stage rows' keys and
// checklists, the remarks, and which checklist rows each stage's process type
// calls for; writing each stage's checklist into its row.

#include "ChecklistGrids.h"

#include "store/RowValues.h"

#include <QString>

#include <array>
#include <functional>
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

constexpr int kStageCount = 4;

// The controls of the page, as both the load and the save use them.
struct StagePageControls {
    k4::ui::PageControl* stageTabs = nullptr;          // apcBiologisch: stage n at n - 1, remarks last
    std::array<QLineEdit*, kStageCount> typeIds = {};  // aedDefAnlTyp1..4
    std::array<QLineEdit*, kStageCount> rowIds = {};   // aedWrtBioID1..4
    std::array<ChecklistGrid, kStageCount> grids = {}; // asgBio1..4
    k4::ui::NotesMemo* remarks = nullptr;              // memBiologischSonstige

    // The controls of the window below `root`.
    static StagePageControls of(const QWidget& root, const std::vector<ChecklistGrid>& grids);
};

// What the stage steps read: the plant's stage rows ("tblanl_bio"), the
// maintenance's stage rows ("tblwrt_bio") and the shared remarks text.
struct StageRows {
    const std::vector<store::RowValues>& plantStages;
    const std::vector<store::RowValues>& maintenanceStages;
    QString remarks;
};

// The row list ("BioFelder") of a process type; none when the type has no row.
using ProcessTypeRowList = std::function<std::optional<QString>(int typeId)>;

// The stage whose process type id is empty, at which the load stops.
struct StageWithoutType {
    int stage;
};

// Loads the stage page. The row heights of the stages come last; a stage
// without a process type id stops them there (the result names it): its grid
// and the later stages' grids keep their row heights, and the load must not go on.
std::optional<StageWithoutType> loadStagePages(const StagePageControls& controls, const StageRows& rows,
                                               const ProcessTypeRowList& rowListOf);

// Writes the checklist of every stage, stage 1 first, into the stage row its
// key names; a stage without its key (the maintenance has no row for it) is not written.
void writeStagePages(const StagePageControls& controls, store::MaintenanceWriteStore& writer);

// Whether a process type's row list names the item of the biological checklist:
// its key without the leading "B_" followed by "|", with the same letter case.
bool stageRowListed(const QString& rowList, const TChecklistItemRecord& item);

} // namespace k4::maintenance
