/*
 * Loads two maintenance pages in two phases and writes their checklists back. The page functions
 * set tabs, keys and remarks at once, while treatmentGridLoad copies what the grids need into a
 * value that loadTreatmentGrids can apply later, when the grids exist. Treatments are matched by
 * their number, and one without a row leaves its controls as they were. The keys that
 * loadTreatments puts into the fields are read again on writing to address the treatment rows. A
 * grid not built yet carries a null control, which the write functions skip.
 */
#include "TreatmentPages.h"

#include "ChecklistGridLoader.h"
#include "PageSupport.h"

#include "platform/ui/FieldBinder.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QLineEdit>

#include <algorithm>

namespace k4::maintenance {

namespace {

using store::RowValues;
using Family = ChecklistFamily;

// The main page " Weitergehende Behandlungen " and the tabs of " Sonstiges ".
constexpr int kTreatmentPage = 2;
constexpr int kPumpShaftTab = 0;
constexpr int kBufferTankTab = 1;
constexpr int kCompostingTab = 2;
constexpr int kDischargeTab = 3;
// Bounds the shaft numbers looked up in "PSNummer" as well as the item key prefixes, PS1_ to PS3_.
constexpr int kPumpShaftCount = 3;

// The families of a treatment's kind tabs, in tab order, with the process that selects each.
struct TreatmentKind {
    Family family;
    qint64 process;
};
// An entry's position is its tab index and its place in a treatment's grids, so the order here
// must match the tabs. The process numbers do not follow that order: process 4 stands second and
// selects tab 1.
constexpr std::array<TreatmentKind, kTreatmentKindCount> kKinds = {{
    {Family::Filt, 1},
    {Family::STeich, 4},
    {Family::PEli, 2},
    {Family::Hyg, 3},
}};

const QString kNumber = QStringLiteral("WeitgbNummer");
const QString kPresent = QStringLiteral("Vorhanden");

// Step 1: each treatment the plant has a row for shows the tab of its kind only.
void showTreatmentKinds(const TreatmentPageControls& controls,
                        const std::vector<RowValues>& plantTreatments) {
    const std::vector<const RowValues*> treatments = rowsByNumber(plantTreatments, kNumber, kTreatmentCount);
    for (std::size_t index = 0; index < kTreatmentCount; ++index) {
        if (!treatments[index])
            continue;
        ui::PageControl& kinds = *controls.kindTabs[index];
        const std::optional<int> kind =
            treatmentKindTab(columnInteger(*treatments[index], QStringLiteral("Verfahren")));
        // Read before any tab is hidden, because it is put back below when the process selects no
        // kind.
        const int active = kinds.currentIndex();
        if (kind) {
            // The wanted tab is shown and made active before the others are hidden, so the hiding
            // does not touch the active tab.
            kinds.setPageVisible(*kind, true);
            kinds.setCurrentIndex(*kind);
        }
        // An empty kind differs from every tab number, so an unknown process hides all four tabs.
        // Process 2 keeps tab 2 and hides 0, 1 and 3.
        for (int tab = 0; tab < kTreatmentKindCount; ++tab)
            if (tab != kind)
                kinds.setPageVisible(tab, false);
        // Without a kind the active page stays as it was.
        if (!kind)
            kinds.setCurrentIndex(active);
    }
}

// Step 2: the maintenance's treatments and their keys (their grids come with
// the grid load); the lowest present treatment becomes the active tab.
void loadTreatments(const TreatmentPageControls& controls,
                    const std::vector<RowValues>& maintenanceTreatments) {
    const std::vector<const RowValues*> treatments =
        rowsByNumber(maintenanceTreatments, kNumber, kTreatmentCount);
    // Kept as the fallback for a maintenance without a present treatment; read first, since the
    // loop may hide this very tab.
    const int active = controls.treatmentTabs->currentIndex();
    std::optional<int> firstPresent;
    for (int index = 0; index < kTreatmentCount; ++index) {
        const RowValues* treatment = treatments[static_cast<std::size_t>(index)];
        if (!treatment)
            continue;
        const bool present = columnInteger(*treatment, kPresent) == 1;
        controls.treatmentTabs->setPageVisible(index, present);
        if (present && !firstPresent)
            firstPresent = index;
        // The key is set for a treatment that is not present too, so its built grids are written
        // under that key as well.
        controls.rowIds[static_cast<std::size_t>(index)]->setText(
            columnText(*treatment, QStringLiteral("WrtWeitgbID")));
    }
    controls.treatmentTabs->setCurrentIndex(firstPresent.value_or(active));
}

// Asks the tabs and not the rows, so a treatment without a maintenance row counts with the
// visibility its tab already had.
bool anyTreatmentShown(const TreatmentPageControls& controls) {
    for (int index = 0; index < kTreatmentCount; ++index)
        if (controls.treatmentTabs->isPageVisible(index))
            return true;
    return false;
}

// Step 6: shaft k shows its rows when the plant's shaft k is not 0; the tab
// shows when any shaft does.
void showPumpShaftRows(const std::vector<RowValues>& pumpShafts, std::vector<ChecklistRowShown>& rows) {
    const std::vector<const RowValues*> shafts =
        rowsByNumber(pumpShafts, QStringLiteral("PSNummer"), kPumpShaftCount);
    for (int number = 1; number <= kPumpShaftCount; ++number) {
        const RowValues* shaft = shafts[static_cast<std::size_t>(number - 1)];
        // A shaft without a plant row adds no entries, so its rows keep their heights; a shaft
        // with 0 adds entries that hide them.
        if (!shaft)
            continue;
        // Anything but 0 counts as present here, whereas treatments, buffer tank and composting
        // need exactly 1.
        const bool present = columnInteger(*shaft, kPresent) != 0;
        const QString key = QStringLiteral("PS%1_").arg(number);
        for (const TChecklistItemRecord& item : ChecklistCatalogue::family(Family::PS).Items)
            if (item.ItemKey.startsWith(key))
                rows.push_back({Family::PS, item.Row, present});
    }
}

// Uses the same shafts and the same test for not 0 as showPumpShaftRows, so that the tab and the
// rows agree.
bool anyPumpShaft(const std::vector<RowValues>& pumpShafts) {
    const std::vector<const RowValues*> shafts =
        rowsByNumber(pumpShafts, QStringLiteral("PSNummer"), kPumpShaftCount);
    return std::any_of(shafts.begin(), shafts.end(),
                       [](const RowValues* shaft) { return shaft && columnInteger(*shaft, kPresent) != 0; });
}

// One composting stage is enough, whatever its stage number; a plant without stage rows gives
// false.
bool anyStageComposts(const std::vector<RowValues>& plantStages) {
    return std::any_of(plantStages.begin(), plantStages.end(), [](const RowValues& stage) {
        return columnInteger(stage, QStringLiteral("SchlammKompost")) == 1;
    });
}

void showDischargeRows(const RowValues& discharge, std::vector<ChecklistRowShown>& rows) {
    const std::array<RowVisibility, 14> visibility =
        dischargeRowVisibility(columnInteger(discharge, QStringLiteral("EinlEinleitungIn")),
                               columnInteger(discharge, QStringLiteral("K4Grundwasser")));
    for (int row = 1; row <= static_cast<int>(visibility.size()); ++row) {
        const RowVisibility shown = visibility[static_cast<std::size_t>(row - 1)];
        // An unchanged row gets no entry at all, so loadTreatmentGrids leaves its height alone.
        if (shown != RowVisibility::Unchanged)
            rows.push_back({Family::KE, row, shown == RowVisibility::Shown});
    }
}

// The grid of `family` on these pages; a grid not built yet is the family without its control.
ChecklistGrid gridOf(const std::vector<ChecklistGrid>& grids, ChecklistFamily family, int number = 1) {
    for (const ChecklistGrid& grid : grids)
        if (grid.family->Family == family && grid.number == number)
            return grid;
    // The family pointer is set even without a control, so callers can read grid.family without
    // testing it for null.
    return {&ChecklistCatalogue::family(family), number, nullptr};
}

} // namespace

TreatmentPageControls TreatmentPageControls::of(const QWidget& root,
                                                const std::vector<ChecklistGrid>& grids) {
    TreatmentPageControls controls;
    controls.mainPages = namedControl<ui::PageControl>(root, QStringLiteral("apcWartungen"));
    controls.treatmentTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcWeitgb"));
    for (int number = 1; number <= kTreatmentCount; ++number) {
        const auto index = static_cast<std::size_t>(number - 1);
        controls.kindTabs[index] =
            namedControl<ui::PageControl>(root, ui::numberedName(QStringLiteral("apcWB%1"), number));
        controls.rowIds[index] =
            namedControl<QLineEdit>(root, ui::numberedName(QStringLiteral("aedWrtWeitgbID%1"), number));
        for (std::size_t kind = 0; kind < kTreatmentKindCount; ++kind)
            controls.grids[index][kind] = gridOf(grids, kKinds[kind].family, number);
    }
    controls.remarks = namedControl<ui::NotesMemo>(root, QStringLiteral("memWBSonstige"));
    controls.otherChecksTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcSonstiges"));
    controls.pumpShafts = gridOf(grids, Family::PS);
    controls.bufferTank = gridOf(grids, Family::PB);
    controls.composting = gridOf(grids, Family::SK);
    controls.discharge = gridOf(grids, Family::KE);
    return controls;
}

// Gives 3 * 4 + 4 = 16 entries, including those whose control is still null.
std::vector<ChecklistGrid> TreatmentPageControls::allGrids() const {
    std::vector<ChecklistGrid> all;
    for (const auto& treatment : grids)
        all.insert(all.end(), treatment.begin(), treatment.end());
    all.insert(all.end(), {pumpShafts, bufferTank, composting, discharge});
    return all;
}

const std::vector<std::pair<ChecklistFamily, int>>& treatmentPageFamilies() {
    // Built on the first call and alive until the program ends, so the returned reference may be
    // kept.
    static const std::vector<std::pair<ChecklistFamily, int>> families = {
        {Family::Filt, kTreatmentCount},
        {Family::STeich, kTreatmentCount},
        {Family::PEli, kTreatmentCount},
        {Family::Hyg, kTreatmentCount},
        {Family::PS, 1},
        {Family::PB, 1},
        {Family::SK, 1},
        {Family::KE, 1},
    };
    return families;
}

void loadFurtherTreatmentPage(const TreatmentPageControls& controls, const TreatmentRows& rows) {
    showTreatmentKinds(controls, rows.plantTreatments);
    loadTreatments(controls, rows.maintenanceTreatments);
    // Must follow loadTreatments, which sets the tabs asked here; with no treatment tab visible
    // the whole main page goes.
    controls.mainPages->setPageVisible(kTreatmentPage, anyTreatmentShown(controls));
    controls.remarks->setText(rows.remarks);
}

void loadOtherChecksPage(const TreatmentPageControls& controls, const TreatmentRows& rows) {
    // This is the one tab that the function does not show or hide. Making it active first means
    // that hiding the other three cannot hit the active tab.
    controls.otherChecksTabs->setCurrentIndex(kDischargeTab);
    controls.otherChecksTabs->setPageVisible(kPumpShaftTab, anyPumpShaft(rows.pumpShafts));
    controls.otherChecksTabs->setPageVisible(
        kBufferTankTab, columnInteger(rows.bufferTank, QStringLiteral("PBVorhanden")) == 1);
    controls.otherChecksTabs->setPageVisible(kCompostingTab, anyStageComposts(rows.plantStages));
}

// Touches no control and copies the rows it takes over, so the result can outlive the references
// held in TreatmentRows and wait until the grids are built.
TreatmentGridLoad treatmentGridLoad(const TreatmentRows& rows) {
    TreatmentGridLoad load;
    const std::vector<const RowValues*> treatments =
        rowsByNumber(rows.maintenanceTreatments, kNumber, kTreatmentCount);
    for (std::size_t index = 0; index < kTreatmentCount; ++index)
        if (treatments[index])
            load.treatments[index] = *treatments[index];
    load.otherChecks = rows.otherChecks;
    showPumpShaftRows(rows.pumpShafts, load.rows);
    showDischargeRows(rows.discharge, load.rows);
    return load;
}

void loadTreatmentGrids(const TreatmentPageControls& controls, const TreatmentGridLoad& load) {
    // The grids must be built by now, as this function does not test for it itself. All four kinds
    // of a treatment load from its one row, also those on hidden tabs.
    for (std::size_t index = 0; index < kTreatmentCount; ++index)
        if (load.treatments[index])
            for (const ChecklistGrid& grid : controls.grids[index])
                loadChecklistGrid(grid, *load.treatments[index]);
    for (const ChecklistGrid* grid :
         {&controls.pumpShafts, &controls.bufferTank, &controls.composting, &controls.discharge})
        loadChecklistGrid(*grid, load.otherChecks);
    // treatmentGridLoad makes entries for the families PS and KE only, so whatever is not PS
    // belongs to the discharge grid.
    for (const ChecklistRowShown& row : load.rows)
        showChecklistRow(row.family == Family::PS ? controls.pumpShafts : controls.discharge, row.row,
                         row.shown);
}

void writeFurtherTreatmentPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer) {
    for (std::size_t index = 0; index < kTreatmentCount; ++index)
        for (const ChecklistGrid& grid : controls.grids[index])
            if (grid.grid)
                writeChecklistGrid(writer, grid, controls.rowIds[index]->text().trimmed());
}

void writeOtherChecksPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer,
                          int wrtId) {
    // These four grids share one row, addressed by the maintenance id itself instead of a key
    // field on the page.
    for (const ChecklistGrid* grid :
         {&controls.pumpShafts, &controls.bufferTank, &controls.composting, &controls.discharge})
        if (grid->grid)
            writeChecklistGrid(writer, *grid, QString::number(wrtId));
}

// Process 3 is found at position 3 and process 1 at position 0; 0 or 5 matches no entry and gives
// none.
std::optional<int> treatmentKindTab(qint64 process) {
    for (int tab = 0; tab < kTreatmentKindCount; ++tab)
        if (kKinds[static_cast<std::size_t>(tab)].process == process)
            return tab;
    return std::nullopt;
}

std::array<RowVisibility, 14> dischargeRowVisibility(qint64 dischargeInto, qint64 infiltration) {
    // Rows 11 to 13 are the infiltration kinds 0 to 2 ("Sickergraben", "Sickerschacht",
    // "Sickermulde"); row 14 is the outlet ("Einleitungsstelle").
    constexpr int kFirstInfiltrationRow = 11;
    constexpr int kOutletRow = 14;
    std::array<RowVisibility, 14> rows;
    // Rows that no case below sets stay unchanged, which for a discharge value outside 0 to 4
    // means all 14.
    rows.fill(RowVisibility::Unchanged);
    const auto set = [&rows](int row, bool shown) {
        rows[static_cast<std::size_t>(row - 1)] = shown ? RowVisibility::Shown : RowVisibility::Hidden;
    };
    if (dischargeInto >= 0 && dischargeInto <= 3) {
        // For the values 0 to 3, rows 1 to 5 and 14 are shown and rows 6 to 13 hidden; the
        // infiltration value plays no part.
        for (int row = 1; row <= kOutletRow; ++row)
            set(row, row <= 5 || row == kOutletRow);
    } else if (dischargeInto == 4) {
        // For the value 4, rows 1 to 10 are shown and the outlet row is hidden, while rows 11 to
        // 13 depend on the infiltration.
        for (int row = 1; row < kFirstInfiltrationRow; ++row)
            set(row, true);
        set(kOutletRow, false);
        // Infiltration 1 shows row 12 and hides rows 11 and 13. A value outside 0 to 2 leaves all
        // three as they are.
        if (infiltration >= 0 && infiltration <= 2)
            for (int kind = 0; kind <= 2; ++kind)
                set(kFirstInfiltrationRow + kind, kind == infiltration);
    }
    return rows;
}

} // namespace k4::maintenance
