/*
 * Fills a test database with demo rows through the external isql program, looks up plants in it,
 * and turns one plant's rows into a text map. Two such maps, taken before and after a change, can
 * be compared entry by entry, and an empty result means nothing changed. isql opens its own
 * connection, apart from the admin connection the other functions are handed.
 */
#include "StoreFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace k4;

namespace {

// Doubles embedded quotes so the text cannot end the literal early: O'Neil becomes 'O''Neil'. The
// copy is needed because replace() changes the string in place.
QString sqlLiteral(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

void run(db::Connection& admin, const QString& sql, const db::Params& params) {
    db::Transaction transaction(admin);
    db::exec(transaction, sql, params);
    transaction.commit();
}

// The ASSERT macros only return from this function. When it runs inside SetUp, the fatal failure
// still makes GoogleTest skip the test body.
void loadDemoData(const test::TestDatabase& database) {
    QFile demo(QStringLiteral(K4_SOURCE_DIR "/db/demo/10_demo_data.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // SET NAMES comes before CONNECT because it sets the character set of the connection opened
    // next. The line break before COMMIT keeps it apart from a last script line that has none, and
    // the commit makes the rows visible to other connections.
    QByteArray script = "SET NAMES UTF8;\nCONNECT " + sqlLiteral(database.connectString()).toUtf8() +
                        " USER 'SYSDBA' PASSWORD " + sqlLiteral(test::adminPassword()).toUtf8() +
                        ";\nSET AUTODDL ON;\n" + demo.readAll() + "\nCOMMIT;\n";
    QProcess isql;
    // With -bail, isql stops at the first failing statement and exits with an error code, which
    // the exit code check below relies on.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"),
                                           QStringLiteral("-ch"), QStringLiteral("UTF8")});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(script);
    // isql reads the script from standard input, so it needs the end of input to finish; otherwise
    // the wait below would run its full 60 seconds and fail.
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

std::string differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), QStringLiteral("<missing>")) != it.value())
            lines << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") +
                         after.value(it.key(), QStringLiteral("<missing>"));
    // The first pass finds changed and removed keys; this one adds only keys new in the second
    // map, so no key is listed twice.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            lines << it.key() + QStringLiteral(": <missing> -> ") + it.value();
    return lines.join(QLatin1Char('\n')).toStdString();
}

QMap<QString, QString> dumpPlant(db::Connection& admin, int anlId) {
    // Each table is paired with the column that identifies its rows in the dump keys. It has to be
    // unique among one plant's rows, since a repeated key would overwrite earlier entries.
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
                // Row 7 of tblanl_bio gives keys such as tblanl_bio/7/AnlID. The NULL marker keeps
                // NULL distinct from an empty string.
                dump.insert(table + QLatin1Char('/') + data.field(row, key).asString() + QLatin1Char('/') +
                                data.columns()[column].name,
                            field.isNull() ? QStringLiteral("<NULL>") : field.asString());
            }
    };
    for (const auto& [table, key] : tables) {
        const QString name = QString::fromLatin1(table);
        const db::Dataset data = db::select(
            transaction, QStringLiteral("SELECT * FROM \"%1\" WHERE \"AnlID\" = ?").arg(name), {anlId});
        // Falls back to the first column when the result lacks the listed one.
        add(name,
            data.hasColumn(QString::fromLatin1(key)) ? QString::fromLatin1(key) : data.columns()[0].name,
            data);
    }
    // These rows are reached through their tblanl_vk parent, and f.* keeps the parent's columns
    // out of the dump.
    add(QStringLiteral("tblanl_vk_faekal"), QStringLiteral("AnlVKFaekalID"),
        db::select(
            transaction,
            QStringLiteral("SELECT f.* FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON v.\"AnlVKID\" = "
                           "f.\"AnlVKID\" WHERE v.\"AnlID\" = ?"),
            {anlId}));
    return dump;
}
