// Prints the statements that add the checklist columns to the maintenance
// tables of a new database, the tables and triggers of the read dates and the
// indexes of the stages and chambers by number; scripts/create-db runs them
// right after the file that creates the maintenance tables.

#include "store/ChecklistSchema.h"
#include "store/PlantPartIndexes.h"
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
    for (const auto& statements :
         {k4::store::ReadDateSchemaStatements(), k4::store::PlantPartIndexStatements()})
        for (const k4::store::SchemaStatement& statement : statements)
            print(statement.sql + QStringLiteral("^\n"));
    print(QStringLiteral("SET TERM ; ^\n"));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
