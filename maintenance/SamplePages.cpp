/*
 * Fills the sample, rating, operator, firm and internal notes controls from rows already fetched,
 * and writes the sample, rating, operator and firm values back. The controls are looked up once
 * into a SamplePageControls, whose bound fields come from the field tables; each field names its
 * table and column, so load and save pick their fields by table name. Loading relies on the first
 * stage's type and the visible stage tabs, so both must be set before it runs. The tax number, the
 * rating and the findings grid need steps of their own beside the bound fields.
 */
#include "SamplePages.h"

#include "ChecklistGridLoader.h"
#include "MaintenancePageFields.h"
#include "PageSupport.h"
#include "StagePage.h"
#include "TaxNumberFields.h"

#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/FieldBinder.h"
#include "platform/ui/PageControl.h"

#include "store/MaintenanceWriteStore.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

namespace k4::maintenance {

namespace {

using store::RowValues;
using ui::FieldKind;

// Zero-based index in the main pages; the remarks code counts the same page as kind 5.
constexpr int kSamplePage = 4;

// The row that holds a table's columns.
const RowValues* rowOfTable(const SampleRows& rows, const QString& table) {
    // The result points into the caller's fetched rows, so it is valid only as long as they are.
    const std::pair<const char*, const RowValues*> tables[] = {
        {"tblwrt", &rows.maintenance},  {"tblwrt_sonst", &rows.otherChecks},
        {"tblwrt_probe", &rows.sample}, {"tblwrt_anl_betreiber", &rows.operatorRow},
        {"tblwrt_firmen", &rows.firm},
    };
    for (const auto& [name, row] : tables)
        if (table == QLatin1String(name))
            return row;
    // Null makes loadFields pass over the field, which then keeps what its control shows.
    return nullptr;
}

// One field from its column: numbers shown in the field's places, a stored
// value with more places given back unchanged until the user edits it; the
// rating by its item; a federal state by its id (NULL or an id no entry
// carries chooses none, and no choice keeps the stored id); flags ticked for
// 1, texts as stored.
void loadField(const ui::BoundField& bound, const QVariant& value) {
    // A stored rating can lie outside the group's items, so it is first brought to an item or to
    // -1.
    if (bound.field->kind == FieldKind::Radio) {
        (void)ui::FieldBinder::fill(bound,
                                    ratingItemOf(value, static_cast<int>(bound.field->entries.size())));
        return;
    }
    (void)ui::FieldBinder::fill(bound, value);
}

void loadFields(const SamplePageControls& controls, const SampleRows& rows) {
    for (const BoundMaintenanceField& bound : controls.fields)
        if (const RowValues* row = rowOfTable(rows, bound.field->data.table))
            loadField(bound.binding(), columnValue(*row, bound.field->data.column));
}

// The field tables of the pages, in the order they are loaded.
const std::vector<const std::vector<MaintenanceField>*>& pageTables() {
    // The bound fields keep pointers to entries of these tables, so the tables must outlive every
    // SamplePageControls.
    static const std::vector<const std::vector<MaintenanceField>*> tables = {
        &sampleFields(),   &sampleStageFields(), &ratingFields(),
        &operatorFields(), &firmFields(),        &internalNotesFields()};
    return tables;
}

// Puts the three parts of the number into their boxes. A part the split does not deliver leaves
// its box as it was.
void loadTaxNumber(const SamplePageControls& controls, const QString& taxNumber) {
    static const ui::Field part{.kind = FieldKind::Number};
    const std::array<std::optional<QString>, 3> parts = splitTaxNumber(taxNumber);
    for (std::size_t index = 0; index < parts.size(); ++index)
        if (parts[index])
            (void)ui::FieldBinder::fill({&part, 1, controls.taxNumber[index]}, *parts[index]);
}

} // namespace

SamplePageControls SamplePageControls::of(const QWidget& root, const std::vector<ChecklistGrid>& grids) {
    SamplePageControls controls;
    controls.mainPages = namedControl<ui::PageControl>(root, QStringLiteral("apcWartungen"));
    controls.stageTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcBiologisch"));
    controls.sampleStageTabs = namedControl<ui::PageControl>(root, QStringLiteral("apcProbeBio"));
    controls.firstStageType = namedControl<QLineEdit>(root, QStringLiteral("aedDefAnlTyp1"));
    controls.findings = checklistGridOf(grids, ChecklistFamily::Proben);
    controls.federalState = namedControl<ui::ColumnComboBox>(root, QStringLiteral("ccbWFBundesland"));
    for (int number = 1; number <= 3; ++number)
        controls.taxNumber[static_cast<std::size_t>(number - 1)] =
            namedControl<QWidget>(root, QStringLiteral("aseWFSteuernr%1").arg(number));
    controls.rating = namedControl<QGroupBox>(root, QStringLiteral("rgrSonstigesMaengel"));
    // Entries without a column, or of another control type than Bound, are left out, so neither
    // the load nor the save touches them through this list.
    for (const std::vector<MaintenanceField>* table : pageTables())
        for (const MaintenanceField& field : *table)
            if (field.control == MaintenanceControl::Bound && !field.data.column.isEmpty())
                controls.fields.push_back(
                    {&field, 1, namedControl<QWidget>(root, ui::numberedName(field.data.control, 1)),
                     nullptr});
    return controls;
}

void loadSamplePages(const SamplePageControls& controls, const SampleRows& rows) {
    // Plants whose first stage is of type 1 or 2 take no samples.
    const QString firstType = controls.firstStageType->text();
    // The comparison is on the exact text, so an empty type or any other value shows the page.
    controls.mainPages->setPageVisible(kSamplePage,
                                       firstType != QLatin1String("1") && firstType != QLatin1String("2"));
    // Copies the visibility of the biology tabs, so the stage steps must have set those first.
    for (int stage = 0; stage < kStageCount; ++stage)
        controls.sampleStageTabs->setPageVisible(stage, controls.stageTabs->isPageVisible(stage));
    loadFields(controls, rows);
    loadChecklistGrid(controls.findings, rows.sample);
    loadTaxNumber(controls, columnText(rows.firm, QStringLiteral("StNr")));
}

// Only the sample, operator and firm tables are collected from the bound fields. Fields of other
// tables, such as "tblwrt", are loaded by this code but not written here.
void writeSamplePages(const SamplePageControls& controls, store::MaintenanceWriteStore& writer, int wrtId,
                      const QVariant& taxNumber) {
    const QString key = QString::number(wrtId);
    RowWrite sample;
    setFieldColumns(sample, controls.fields, QStringLiteral("tblwrt_probe"));
    // The collected sample values go along with the grid's, which keeps the row to a single
    // statement.
    writeChecklistGrid(writer, controls.findings, key, sample.values);
    // With no button chosen checkedId() is -1 and the update is left out, so the stored rating
    // stays as it is.
    if (const int rating = controls.rating->findChild<QButtonGroup*>()->checkedId(); rating >= 0)
        writer.updateRow(QStringLiteral("tblwrt_sonst"), wrtId, {QStringLiteral("Bewertung")},
                         {{QStringLiteral("Bewertung"), qint64(rating)}});
    RowWrite operatorRow;
    setFieldColumns(operatorRow, controls.fields, QStringLiteral("tblwrt_anl_betreiber"));
    writer.updateRow(QStringLiteral("tblwrt_anl_betreiber"), wrtId, operatorRow.columns, operatorRow.values);
    RowWrite firm;
    setFieldColumns(firm, controls.fields, QStringLiteral("tblwrt_firmen"));
    // The number arrives ready from the caller; the three boxes are not read here.
    firm.set(QStringLiteral("StNr"), taxNumber);
    writer.updateRow(QStringLiteral("tblwrt_firmen"), wrtId, firm.columns, firm.values);
}

int ratingItemOf(const QVariant& rating, int items) {
    if (rating.isNull())
        return -1;
    const qint64 value = rating.toLongLong();
    // Tested before the clamp, which only limits upwards. With four items a stored 2 gives item 2,
    // a 7 gives item 3, and a -5 gives none.
    if (value < 0)
        return -1;
    return static_cast<int>(std::min<qint64>(value, items - 1));
}

} // namespace k4::maintenance
