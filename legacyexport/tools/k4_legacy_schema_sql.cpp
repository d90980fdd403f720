// Prints the tables of a second-generation database as far as the legacy
// export reads them, with types that fit the values it writes: whole numbers
// and flags INTEGER (0 when not given), decimals DOUBLE PRECISION, dates text
// "dd.mm.yyyy", texts VARCHAR without a character set, holding the Western
// bytes the second generation wrote. scripts/create-legacy-db runs the
// statements before the files of db/legacy/.

#include "legacyexport/uExportSet_Klarion2.h"

#include "platform/db/Connection.h"

#include <QStringList>

#include <cstdio>
#include <map>

namespace {

using k4::exchange::TransferValueForm;
using k4::legacyexport::LegacyColumn;

// The key of each table that has one of its own.
const std::map<QString, QString> kPrimaryKeys{{"tblanlagen", "AnlagenID"},
                                              {"tblanlagen_vk", "VKID"},
                                              {"tblwartungen", "WartungenID"},
                                              {"tblwartungen_vk", "AnlagenVKID"}};
// The ids that tie a row to its plant or maintenance.
const QStringList kIdColumns{"AnlagenID", "VKID", "WartungenID", "AnlagenVKID"};

QString columnDefinition(const LegacyColumn& column) {
    const QString name = k4::db::quoteIdentifier(column.Name);
    const auto key = kPrimaryKeys.find(column.Table);
    if (key != kPrimaryKeys.end() && key->second == column.Name)
        return name + QStringLiteral(" INTEGER NOT NULL PRIMARY KEY");
    if (kIdColumns.contains(column.Name))
        return name + QStringLiteral(" INTEGER NOT NULL");
    switch (column.Form) {
    case TransferValueForm::Flag:
    case TransferValueForm::WholeNumber:
        return name + QStringLiteral(" INTEGER DEFAULT 0");
    case TransferValueForm::Decimal:
        return name + QStringLiteral(" DOUBLE PRECISION");
    case TransferValueForm::Date:
        return name + QStringLiteral(" VARCHAR(10) DEFAULT '01.01.2000'");
    case TransferValueForm::Text:
        break;
    }
    return name + QStringLiteral(" VARCHAR(254) CHARACTER SET NONE");
}

} // namespace

int main() {
    QStringList tables;
    std::map<QString, QStringList> columns;
    for (const LegacyColumn& column : k4::legacyexport::LegacyColumnsRead()) {
        if (!columns.count(column.Table))
            tables << column.Table;
        columns[column.Table] << columnDefinition(column);
    }
    QString text;
    for (const QString& table : tables)
        text += QStringLiteral("CREATE TABLE %1 (\n    %2);\n")
                    .arg(k4::db::quoteIdentifier(table), columns[table].join(QStringLiteral(",\n    ")));
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
