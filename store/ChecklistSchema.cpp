/*
 * Builds SQL text from the checklist catalogue, one ALTER TABLE statement per catalogue table, and
 * runs nothing itself.
 */
#include "ChecklistSchema.h"

namespace k4::store {

QString ChecklistColumnType(const TChecklistOptionRecord& option) {
    return option.isEntry() ? QStringLiteral("NUMERIC(18,4)") : QStringLiteral("INTEGER DEFAULT 0");
}

// The nesting of family, item and option sets the order of the columns. Two options give two ADD
// lines with a comma after the first only, because join() separates entries and never ends the
// list.
QStringList ChecklistColumnStatements() {
    QStringList statements;
    for (const QString& table : ChecklistCatalogue::tableNames()) {
        QStringList additions;
        for (const ChecklistFamilyRecord* family : ChecklistCatalogue::familiesOfTable(table))
            for (const TChecklistItemRecord& item : family->Items)
                for (const TChecklistOptionRecord& option : item.Options)
                    additions << QStringLiteral("    ADD \"%1\" %2")
                                     .arg(item.columnName(option), ChecklistColumnType(option));
        statements
            << QStringLiteral("ALTER TABLE \"%1\"\n%2").arg(table, additions.join(QStringLiteral(",\n")));
    }
    return statements;
}

} // namespace k4::store
