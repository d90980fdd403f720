// Prints the statements that add the checklist columns to the maintenance
// tables of a new database, and the tables and triggers of the read dates;
// scripts/create-db runs them right after the file that creates the
// maintenance tables.

#include "store/ChecklistSchema.h"
#include "store/ReadDates.h"

#include <cstdio>

namespace {

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace

int main() {
    for (const QString& statement : k4::store::ChecklistColumnStatements())
        print(statement + QStringLiteral(";\n"));
    // PSQL bodies hold semicolons of their own.
    print(QStringLiteral("SET TERM ^ ;\n"));
    for (const k4::store::SchemaStatement& statement : k4::store::ReadDateSchemaStatements())
        print(statement.sql + QStringLiteral("^\n"));
    print(QStringLiteral("SET TERM ; ^\n"));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
