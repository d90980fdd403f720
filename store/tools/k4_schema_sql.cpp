// Prints the statements that add the checklist columns to the maintenance
// tables of a new database; scripts/create-db runs them right after the file
// that creates those tables.

#include "store/ChecklistSchema.h"

#include <cstdio>

int main() {
    for (const QString& statement : k4::store::ChecklistColumnStatements()) {
        const QByteArray text = (statement + QStringLiteral(";\n")).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
