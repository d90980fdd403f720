#include "PlantFixture.h"

#include "plants/PlantFields.h"
#include "plants/PlantStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace k4;

namespace {

QString sqlLiteral(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A value the field shows and gives back unchanged.
QVariant valueFor(const ui::Field& field, int number) {
    using ui::FieldKind;
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Memo: {
        const QString text = QStringLiteral("%1 %2 ÄÖÜß").arg(field.column).arg(number);
        if (field.kind == FieldKind::Memo)
            return text + QStringLiteral("\nzweite Zeile");
        return text.right(static_cast<int>(field.limit));
    }
    case FieldKind::Number:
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

void run(db::Connection& admin, const QString& sql, const db::Params& params) {
    db::Transaction transaction(admin);
    db::exec(transaction, sql, params);
    transaction.commit();
}

void loadDemoData(const test::TestDatabase& database) {
    QFile demo(QStringLiteral(K4_SOURCE_DIR "/db/demo/10_demo_data.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray script = "SET NAMES UTF8;\nCONNECT " + sqlLiteral(database.connectString()).toUtf8() +
                        " USER 'SYSDBA' PASSWORD " + sqlLiteral(test::adminPassword()).toUtf8() +
                        ";\nSET AUTODDL ON;\n" + demo.readAll() + "\nCOMMIT;\n";
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"),
                                           QStringLiteral("-ch"), QStringLiteral("UTF8")});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(script);
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString()
                                  << isql.readAllStandardOutput().toStdString();
}

int firstPlant(db::Connection& admin) {
    return valueOf(admin, QStringLiteral(
                              "SELECT FIRST 1 \"AnlID\" FROM \"tblanl_erlaubnis\" ORDER BY \"ErlaubnisNr\""))
        .toInt();
}

int plantByPermit(db::Connection& admin, const QString& permit) {
    return valueOf(admin,
                   QStringLiteral("SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?"),
                   {permit})
        .toInt();
}

void fillEveryColumn(db::Connection& admin, int anlId) {
    db::Transaction transaction(admin);
    for (const ui::Field& field : plantFields()) {
        if (field.column == QLatin1String("ErlaubnisNr"))
            continue; // keeps the plant's place in the chooser
        const PlantTable& table = plantTableOf(field);
        const int rows = table.number.isEmpty() ? 1 : table.rows;
        for (int number = 1; number <= rows; ++number) {
            QString sql = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"AnlID\" = ?")
                              .arg(table.name, field.column);
            db::Params params{valueFor(field, number), anlId};
            if (!table.number.isEmpty()) {
                sql += QStringLiteral(" AND \"%1\" = ?").arg(table.number);
                params.add(number);
            }
            db::exec(transaction, sql, params);
        }
    }
    db::exec(
        transaction,
        QStringLiteral("UPDATE \"tblanl_erlaubnis\" SET \"DefBundeslaenderID\" = 13, \"DefUWBID\" = "
                       "(SELECT MAX(\"DefUWBID\") FROM \"tbldef_uwb\" WHERE \"DefBundeslaenderID\" = 13), "
                       "\"Wartungshaeufigkeit\" = 50 WHERE \"AnlID\" = ?"),
        {anlId});
    const db::Dataset types = db::select(
        transaction,
        QStringLiteral("SELECT \"DefAnlTypenID\" FROM \"tbldef_anl_typen\" ORDER BY \"SortierNr\""));
    for (int number = 1; number <= 4; ++number)
        db::exec(
            transaction,
            QStringLiteral(
                "UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = ? WHERE \"AnlID\" = ? AND \"BioNummer\" = ?"),
            {types.field(3 * number, 0).asInteger(), anlId, number});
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

std::string differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), QStringLiteral("<missing>")) != it.value())
            lines << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") +
                         after.value(it.key(), QStringLiteral("<missing>"));
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            lines << it.key() + QStringLiteral(": <missing> -> ") + it.value();
    return lines.join(QLatin1Char('\n')).toStdString();
}

QMap<QString, QString> dumpPlant(db::Connection& admin, int anlId) {
    const std::pair<const char*, const char*> tables[] = {{"tblanl", "AnlID"},
                                                          {"tblanl_erlaubnis", "AnlID"},
                                                          {"tblanl_ps", "AnlPSID"},
                                                          {"tblanl_pufbehaelter", "AnlID"},
                                                          {"tblanl_bio", "AnlBioID"},
                                                          {"tblanl_weitgb", "AnlWeitgbID"},
                                                          {"tblanl_prbschacht", "AnlID"},
                                                          {"tblanl_einleitung", "AnlID"},
                                                          {"tblanl_intern", "AnlID"},
                                                          {"tblanl_eigentuemer", "AnlID"},
                                                          {"tblanl_kfm", "AnlKfmID"},
                                                          {"tblanl_vk", "AnlVKID"},
                                                          {"tblwrt_bio", "WrtBioID"},
                                                          {"tblwrt_weitgb", "WrtWeitgbID"}};
    QMap<QString, QString> dump;
    db::Transaction transaction(admin);
    auto add = [&](const QString& table, const QString& key, const db::Dataset& data) {
        for (int row = 0; row < data.rowCount(); ++row)
            for (int column = 0; column < data.columnCount(); ++column) {
                const db::Field field = data.field(row, column);
                dump.insert(table + QLatin1Char('/') + data.field(row, key).asString() + QLatin1Char('/') +
                                data.columns()[column].name,
                            field.isNull() ? QStringLiteral("<NULL>") : field.asString());
            }
    };
    for (const auto& [table, key] : tables) {
        const QString name = QString::fromLatin1(table);
        const db::Dataset data = db::select(
            transaction, QStringLiteral("SELECT * FROM \"%1\" WHERE \"AnlID\" = ?").arg(name), {anlId});
        add(name,
            data.hasColumn(QString::fromLatin1(key)) ? QString::fromLatin1(key) : data.columns()[0].name,
            data);
    }
    add(QStringLiteral("tblanl_vk_faekal"), QStringLiteral("AnlVKFaekalID"),
        db::select(
            transaction,
            QStringLiteral("SELECT f.* FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON v.\"AnlVKID\" = "
                           "f.\"AnlVKID\" WHERE v.\"AnlID\" = ?"),
            {anlId}));
    return dump;
}
