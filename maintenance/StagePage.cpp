/*
 * Loads and writes the checklists of the four biological stages through one set of control
 * pointers looked up by name. loadStagePages puts the plant's type ids into their fields first,
 * and the later steps read them back from there to hide grids and to fetch each type's row list.
 * The maintenance rows then settle tabs, keys and ticks, and the row heights follow last. The keys
 * left in the fields tell writeStagePages which rows to write.
 */
#include "StagePage.h"

#include "ChecklistGridLoader.h"
#include "PageSupport.h"

#include "platform/ui/FieldBinder.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QLineEdit>

namespace k4::maintenance {

namespace {

using store::RowValues;

const ChecklistFamilyRecord& stageFamily() {
    return ChecklistCatalogue::family(ChecklistFamily::Bio);
}

QString numbered(const char* pattern, int number) {
    return ui::numberedName(QString::fromLatin1(pattern), number);
}

// The stage type of every stage that the plant has a row for.
void loadStageTypes(const StagePageControls& controls, const std::vector<RowValues>& plantStages) {
    // A stage without a plant row keeps the text its field already has, and the later steps take
    // that text as its type.
    const std::vector<const RowValues*> stages =
        rowsByNumber(plantStages, stageFamily().RowNumberColumn, kStageCount);
    for (int index = 0; index < kStageCount; ++index)
        if (const RowValues* stage = stages[static_cast<std::size_t>(index)])
            controls.typeIds[static_cast<std::size_t>(index)]->setText(
                columnText(*stage, QStringLiteral("DefAnlTypenID")));
}

// A stage of type "1" shows its tab without the checklist.
void showStageGrids(const StagePageControls& controls) {
    for (std::size_t index = 0; index < kStageCount; ++index)
        controls.grids[index].grid->setHidden(controls.typeIds[index]->text() == QLatin1String("1"));
}

// Tabs, keys and checklists of the maintenance's stages; the first present
// stage becomes the active tab, without one the remarks tab.
void loadStageRows(const StagePageControls& controls, const std::vector<RowValues>& maintenanceStages) {
    const std::vector<const RowValues*> stages =
        rowsByNumber(maintenanceStages, stageFamily().RowNumberColumn, kStageCount);
    // Stands both for the remarks tab, one past the last stage, and for no present stage found
    // yet.
    int active = kStageCount;
    for (int index = 0; index < kStageCount; ++index) {
        const RowValues* stage = stages[static_cast<std::size_t>(index)];
        if (!stage)
            continue;
        const bool present = columnInteger(*stage, QStringLiteral("Vorhanden")) == 1;
        controls.stageTabs->setPageVisible(index, present);
        if (present && active == kStageCount)
            active = index;
        // A stage marked as not present still gets its key and checklist, so writeStagePages hands
        // on its grid as well.
        controls.rowIds[static_cast<std::size_t>(index)]->setText(
            columnText(*stage, QStringLiteral("WrtBioID")));
        loadChecklistGrid(controls.grids[static_cast<std::size_t>(index)], *stage);
    }
    // Set after the loop, once the visibility of the stage tabs is settled. With stage 1 absent
    // and stages 2 and 3 present, this is index 1.
    controls.stageTabs->setCurrentIndex(active);
}

void showListedRows(const ChecklistGrid& built, const QString& rowList) {
    for (const TChecklistItemRecord& item : built.family->Items)
        showChecklistRow(built, item.Row, stageRowListed(rowList, item));
}

} // namespace

StagePageControls StagePageControls::of(const QWidget& root, const std::vector<ChecklistGrid>& grids) {
    StagePageControls controls;
    controls.stageTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcBiologisch"));
    for (int number = 1; number <= kStageCount; ++number) {
        const auto index = static_cast<std::size_t>(number - 1);
        controls.typeIds[index] = namedControl<QLineEdit>(root, numbered("aedDefAnlTyp%1", number));
        controls.rowIds[index] = namedControl<QLineEdit>(root, numbered("aedWrtBioID%1", number));
        controls.grids[index] = checklistGridOf(grids, ChecklistFamily::Bio, number);
    }
    controls.remarks = namedControl<ui::NotesMemo>(root, QStringLiteral("memBiologischSonstige"));
    return controls;
}

std::optional<StageWithoutType> loadStagePages(const StagePageControls& controls, const StageRows& rows,
                                               const ProcessTypeRowList& rowListOf) {
    loadStageTypes(controls, rows.plantStages);
    // Must follow loadStageTypes, because it compares the type fields just filled.
    showStageGrids(controls);
    loadStageRows(controls, rows.maintenanceStages);
    controls.remarks->setText(rows.remarks);
    // Every grid gets the rows of its stage's type, also a hidden grid and an absent stage.
    for (int index = 0; index < kStageCount; ++index) {
        const QString typeId = controls.typeIds[static_cast<std::size_t>(index)]->text();
        // Stages before this one have their new row heights by now; the number returned counts
        // from 1.
        if (typeId.isEmpty())
            return StageWithoutType{index + 1};
        bool isNumber = false;
        const int id = typeId.toInt(&isNumber);
        // A text that is no int and a type without a row both end as an empty list, which lists no
        // item and so hides the grid's checklist rows.
        const std::optional<QString> rowList = isNumber ? rowListOf(id) : std::nullopt;
        showListedRows(controls.grids[static_cast<std::size_t>(index)], rowList.value_or(QString()));
    }
    return std::nullopt;
}

void writeStagePages(const StagePageControls& controls, store::MaintenanceWriteStore& writer) {
    for (std::size_t index = 0; index < kStageCount; ++index)
        writeChecklistGrid(writer, controls.grids[index], controls.rowIds[index]->text().trimmed());
}

bool stageRowListed(const QString& rowList, const TChecklistItemRecord& item) {
    // The key "B_Ab" is searched as "Ab|": found in "Ab|Cd|", but not in "Abc|" or "ab|". The last
    // entry of a list needs its closing "|" too.
    QString key = item.ItemKey;
    if (key.startsWith(QLatin1String("B_")))
        key.remove(0, 2);
    return rowList.contains(key + QLatin1Char('|'), Qt::CaseSensitive);
}

} // namespace k4::maintenance
