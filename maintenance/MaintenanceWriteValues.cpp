/*
 * Turns what the maintenance window shows into the values a save stores, with one path for the
 * checklist grids and one for the bound fields. checklistGridValues visits each option of a grid's
 * family and sends entry cells through checklistEntryValue, where the option's rule picks the
 * conversion. maintenanceFieldValue keeps two outcomes apart: nullopt means no write at all, a
 * null QVariant means NULL is written.
 */
#include "MaintenanceWriteValues.h"

#include "core/uMisc.h"

#include "platform/text/NumberText.h"
#include "platform/ui/StringGrid.h"

#include <QLineEdit>

namespace k4::maintenance {

namespace {

using Rule = store::ChecklistEntryRule;

// A number read from an entry cell, rounded to `places` decimals, as the
// store takes a decimal: with exactly those places and a point.
QString roundedText(const QString& text, int places) {
    // Rounding comes before formatting, so the formatter gets a number already at its final
    // places: "2,34" with one place ends as "2.3".
    return text::commaToPoint(
        text::formatFixedComma(core::RoundToDecimals(core::StrToFloatDef0(text), places), places));
}

} // namespace

QVariant checklistEntryValue(const TChecklistOptionRecord& option, const QString& text) {
    if (text.isEmpty())
        return {};
    switch (option.EntryRule) {
    case Rule::OneDecimal:
        return roundedText(text, 1);
    case Rule::WholeNumber:
        return roundedText(text, 0);
    case Rule::TypedText:
        return core::CommaToPoint(text.trimmed());
    // An option without an entry rule gives NULL, whatever the text.
    case Rule::None:
        break;
    }
    return {};
}

store::RowValues checklistGridValues(const ChecklistGrid& grid) {
    store::RowValues values;
    for (const TChecklistItemRecord& item : grid.family->Items)
        for (const TChecklistOptionRecord& option : item.Options)
            values.insert(
                item.columnName(option),
                option.isEntry()
                    ? checklistEntryValue(option, grid.grid->cellText(item.Row, option.Col))
                    : QVariant(qint64(core::BoolToInt(grid.grid->isChecked(item.Row, option.Col)))));
    return values;
}

std::optional<QVariant> maintenanceFieldValue(const BoundMaintenanceField& bound) {
    if (!bound.isBound())
        return std::nullopt;
    const ui::Field& field = bound.field->data;
    // Checked ahead of the binder; blanks alone count as empty. The cast relies on a Computed
    // field being bound to a QLineEdit.
    if (field.kind == ui::FieldKind::Computed &&
        static_cast<const QLineEdit*>(bound.control)->text().trimmed().isEmpty())
        return QVariant();
    std::optional<QVariant> value = ui::FieldBinder::value(bound.binding());
    // A null value stays NULL; just a non-null empty text becomes the blank.
    if (value && !value->isNull() && field.column == QLatin1String("Wartungsbeauftragter") &&
        value->toString().isEmpty())
        return QStringLiteral(" ");
    return value;
}

} // namespace k4::maintenance
