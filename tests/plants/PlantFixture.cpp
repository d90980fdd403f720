/*
 * Writes test values into one plant's rows with plain SQL. A first pass walks the window's field
 * table and derives each value from the field's kind and the row number. Later statements set
 * values that must agree with other tables or rows, so they have to stay after that pass. One
 * transaction spans it all and is committed at the end.
 */
#include "PlantFixture.h"

#include "plants/PlantFields.h"

#include "store/PlantStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <tuple>

using namespace k4;
using namespace k4::plants;
using k4::store::PlantTable;
using k4::store::plantTable;

namespace {

// A value the field shows and gives back unchanged.
QVariant valueFor(const ui::Field& field, int number) {
    using ui::FieldKind;
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        const QString text = QStringLiteral("%1 %2 ÄÖÜß").arg(field.column).arg(number);
        if (field.kind == FieldKind::Memo)
            return text + QStringLiteral("\nzweite Zeile");
        // Cutting from the left keeps the row number and the umlauts: with a limit of 6, "Strasse
        // 1 ÄÖÜß" becomes "1 ÄÖÜß".
        return text.right(static_cast<int>(field.limit));
    }
    case FieldKind::Number:
        // Counting down from a positive limit keeps rows distinct without passing it: limit 99
        // gives 97 in row 2, while no limit gives 42.
        if (field.decimals == 0)
            return field.limit > 0 ? qint64(field.limit - number) : qint64(40 + number);
        if (field.decimals == 1)
            return QStringLiteral("%1.5").arg(field.limit > 0 ? static_cast<int>(field.limit) - number
                                                              : 12 + number);
        return QStringLiteral("%1.85").arg(number);
    case FieldKind::Flag:
        return qint64(1);
    case FieldKind::List:
    case FieldKind::Radio:
        return qint64(field.entries.size() - 1);
    case FieldKind::ListPlusOne:
        // One-based and counted back from the last entry: three entries give 3 in row 1 and 2 in
        // row 2. The list needs at least as many entries as the table has rows to stay above 0.
        return qint64(field.entries.size() - number + 1);
    case FieldKind::EditableList:
        return field.entries.value(1);
    case FieldKind::Date:
        return QStringLiteral("%1.06.2011").arg(10 + number);
    case FieldKind::Mask:
        // Degrees, minutes and seconds, or a grid value of seven digits.
        return field.mask.contains(QChar(0xB0))
                   ? QStringLiteral("48°  49´  12,%1´´").arg(number)
                   : QStringLiteral("452") + QString::number(number) + QStringLiteral("861");
    default:
        return {};
    }
}

} // namespace

void fillEveryColumn(db::Connection& admin, int anlId) {
    db::Transaction transaction(admin);
    for (const ui::Field& field : plantFields()) {
        if (field.column == QLatin1String("ErlaubnisNr"))
            continue; // keeps the plant's place in the chooser
        const PlantTable& table = plantTableOf(field);
        // An empty number column marks a table that is updated once, by AnlID alone.
        const int rows = table.number.isEmpty() ? 1 : table.rows;
        for (int number = 1; number <= rows; ++number) {
            QString sql = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"AnlID\" = ?")
                              .arg(table.name, field.column);
            // Parameters bind by position: the value, the plant, then the row number if its
            // condition is added.
            db::Params params{valueFor(field, number), anlId};
            if (!table.number.isEmpty()) {
                sql += QStringLiteral(" AND \"%1\" = ?").arg(table.number);
                params.add(number);
            }
            db::exec(transaction, sql, params);
        }
    }
    // DefUWBID is picked among the rows of state 13, so that the two columns match.
    db::exec(
        transaction,
        QStringLiteral("UPDATE \"tblanl_erlaubnis\" SET \"DefBundeslaenderID\" = 13, \"DefUWBID\" = "
                       "(SELECT MAX(\"DefUWBID\") FROM \"tbldef_uwb\" WHERE \"DefBundeslaenderID\" = 13), "
                       "\"Wartungshaeufigkeit\" = 50 WHERE \"AnlID\" = ?"),
        {anlId});
    const db::Dataset types = db::select(
        transaction,
        QStringLiteral("SELECT \"DefAnlTypenID\" FROM \"tbldef_anl_typen\" ORDER BY \"SortierNr\""));
    // Stages 1 to 4 take the types at positions 3, 6, 9 and 12 of the sorted result, which must be
    // long enough for the last.
    for (int number = 1; number <= 4; ++number)
        db::exec(
            transaction,
            QStringLiteral(
                "UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = ? WHERE \"AnlID\" = ? AND \"BioNummer\" = ?"),
            {types.field(3 * number, 0).asInteger(), anlId, number});
    // Comes after the field pass so that it copies the final flags; a row without a matching
    // source row gets NULL.
    for (const auto& [copy, source, numberColumn] :
         {std::tuple{"tblwrt_bio", "tblanl_bio", "BioNummer"},
          std::tuple{"tblwrt_weitgb", "tblanl_weitgb", "WeitgbNummer"}})
        db::exec(
            transaction,
            QStringLiteral("UPDATE \"%1\" w SET \"Vorhanden\" = (SELECT s.\"Vorhanden\" FROM \"%2\" s "
                           "WHERE s.\"AnlID\" = w.\"AnlID\" AND s.\"%3\" = w.\"%3\") WHERE w.\"AnlID\" = ?")
                .arg(QLatin1String(copy), QLatin1String(source), QLatin1String(numberColumn)),
            {anlId});
    // The chambers' texts: a text field writes empty text, never NULL.
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblanl_vk\" SET \"Ansprechpartner\" = 'Frau Kühn ' || \"VKNummer\", "
                            "\"TelefonNr\" = '0351 ' || \"VKNummer\", \"Gemarkung\" = 'Großröhrsdorf', "
                            "\"Flur\" = '7', \"Flurstueck\" = '12/' || \"VKNummer\" WHERE \"AnlID\" = ?"),
             {anlId});
    transaction.commit();
}
