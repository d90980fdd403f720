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
constexpr int kPumpShaftCount = 3;

// The families of a treatment's kind tabs, in tab order, with the process that selects each.
struct TreatmentKind {
    Family family;
    qint64 process;
};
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
        const int active = kinds.currentIndex();
        if (kind) {
            kinds.setPageVisible(*kind, true);
            kinds.setCurrentIndex(*kind);
        }
        for (int tab = 0; tab < kTreatmentKindCount; ++tab)
            if (tab != kind)
                kinds.setPageVisible(tab, false);
        // Without a kind the active page stays as it was.
        if (!kind)
            kinds.setCurrentIndex(active);
    }
}

// Step 2: the maintenance's treatments, their keys and all four grids of each;
// the lowest present treatment becomes the active tab.
void loadTreatments(const TreatmentPageControls& controls,
                    const std::vector<RowValues>& maintenanceTreatments) {
    const std::vector<const RowValues*> treatments =
        rowsByNumber(maintenanceTreatments, kNumber, kTreatmentCount);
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
        controls.rowIds[static_cast<std::size_t>(index)]->setText(
            columnText(*treatment, QStringLiteral("WrtWeitgbID")));
        for (const ChecklistGrid& grid : controls.grids[static_cast<std::size_t>(index)])
            loadChecklistGrid(grid, *treatment);
    }
    controls.treatmentTabs->setCurrentIndex(firstPresent.value_or(active));
}

bool anyTreatmentShown(const TreatmentPageControls& controls) {
    for (int index = 0; index < kTreatmentCount; ++index)
        if (controls.treatmentTabs->isPageVisible(index))
            return true;
    return false;
}

// Step 6: shaft k shows its rows when the plant's shaft k is not 0.
void showPumpShafts(const TreatmentPageControls& controls, const std::vector<RowValues>& pumpShafts) {
    const std::vector<const RowValues*> shafts =
        rowsByNumber(pumpShafts, QStringLiteral("PSNummer"), kPumpShaftCount);
    bool anyShaft = false;
    for (int number = 1; number <= kPumpShaftCount; ++number) {
        const RowValues* shaft = shafts[static_cast<std::size_t>(number - 1)];
        if (!shaft)
            continue;
        const bool present = columnInteger(*shaft, kPresent) != 0;
        anyShaft = anyShaft || present;
        const QString key = QStringLiteral("PS%1_").arg(number);
        for (const TChecklistItemRecord& item : controls.pumpShafts.family->Items)
            if (item.ItemKey.startsWith(key))
                showChecklistRow(controls.pumpShafts, item.Row, present);
    }
    controls.otherChecksTabs->setPageVisible(kPumpShaftTab, anyShaft);
}

bool anyStageComposts(const std::vector<RowValues>& plantStages) {
    return std::any_of(plantStages.begin(), plantStages.end(), [](const RowValues& stage) {
        return columnInteger(stage, QStringLiteral("SchlammKompost")) == 1;
    });
}

void showDischargeRows(const ChecklistGrid& grid, const RowValues& discharge) {
    const std::array<RowVisibility, 14> rows =
        dischargeRowVisibility(columnInteger(discharge, QStringLiteral("EinlEinleitungIn")),
                               columnInteger(discharge, QStringLiteral("K4Grundwasser")));
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
        const RowVisibility visibility = rows[static_cast<std::size_t>(row - 1)];
        if (visibility != RowVisibility::Unchanged)
            showChecklistRow(grid, row, visibility == RowVisibility::Shown);
    }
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
            controls.grids[index][kind] = checklistGridOf(grids, kKinds[kind].family, number);
    }
    controls.remarks = namedControl<ui::NotesMemo>(root, QStringLiteral("memWBSonstige"));
    controls.otherChecksTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcSonstiges"));
    controls.pumpShafts = checklistGridOf(grids, Family::PS);
    controls.bufferTank = checklistGridOf(grids, Family::PB);
    controls.composting = checklistGridOf(grids, Family::SK);
    controls.discharge = checklistGridOf(grids, Family::KE);
    return controls;
}

void loadFurtherTreatmentPage(const TreatmentPageControls& controls, const TreatmentRows& rows) {
    showTreatmentKinds(controls, rows.plantTreatments);
    loadTreatments(controls, rows.maintenanceTreatments);
    controls.mainPages->setPageVisible(kTreatmentPage, anyTreatmentShown(controls));
    controls.remarks->setText(rows.remarks);
}

void loadOtherChecksPage(const TreatmentPageControls& controls, const TreatmentRows& rows) {
    controls.otherChecksTabs->setCurrentIndex(kDischargeTab);
    loadChecklistGrid(controls.pumpShafts, rows.otherChecks);
    showPumpShafts(controls, rows.pumpShafts);
    controls.otherChecksTabs->setPageVisible(
        kBufferTankTab, columnInteger(rows.bufferTank, QStringLiteral("PBVorhanden")) == 1);
    loadChecklistGrid(controls.bufferTank, rows.otherChecks);
    controls.otherChecksTabs->setPageVisible(kCompostingTab, anyStageComposts(rows.plantStages));
    loadChecklistGrid(controls.composting, rows.otherChecks);
    loadChecklistGrid(controls.discharge, rows.otherChecks);
    showDischargeRows(controls.discharge, rows.discharge);
}

void writeFurtherTreatmentPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer) {
    for (std::size_t index = 0; index < kTreatmentCount; ++index)
        for (const ChecklistGrid& grid : controls.grids[index])
            writeChecklistGrid(writer, grid, controls.rowIds[index]->text().trimmed());
}

void writeOtherChecksPage(const TreatmentPageControls& controls, store::MaintenanceWriteStore& writer,
                          int wrtId) {
    for (const ChecklistGrid* grid :
         {&controls.pumpShafts, &controls.bufferTank, &controls.composting, &controls.discharge})
        writeChecklistGrid(writer, *grid, QString::number(wrtId));
}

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
    rows.fill(RowVisibility::Unchanged);
    const auto set = [&rows](int row, bool shown) {
        rows[static_cast<std::size_t>(row - 1)] = shown ? RowVisibility::Shown : RowVisibility::Hidden;
    };
    if (dischargeInto >= 0 && dischargeInto <= 3) {
        for (int row = 1; row <= kOutletRow; ++row)
            set(row, row <= 5 || row == kOutletRow);
    } else if (dischargeInto == 4) {
        for (int row = 1; row < kFirstInfiltrationRow; ++row)
            set(row, true);
        set(kOutletRow, false);
        if (infiltration >= 0 && infiltration <= 2)
            for (int kind = 0; kind <= 2; ++kind)
                set(kFirstInfiltrationRow + kind, kind == infiltration);
    }
    return rows;
}

} // namespace k4::maintenance
