#include "SearchStatements.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <array>

namespace k4::exchange {

using namespace k4;

namespace {

// Which of a plant's maintenances count for its latest one, and when it is
// given. Each bound that is on takes the statement's next parameter, in the
// order of the members.
struct LatestMaintenance {
    // The latest only when it is dated before the parameter, otherwise none:
    // one look at the newest maintenance instead of a second search for any
    // dated on or after it.
    bool onlyBefore = false;
    bool from = false; // counting only those dated on or after the parameter
    bool to = false;   // counting only those dated on or before the parameter
};

// The latest maintenance of the plant `plant`, as the record key of its dated
// row: of the plant's maintenances with a readable date (as `latest` bounds
// them), the newest; of several on that date the one entered last. One step
// down the index of "tblwrt_datum" per plant; a maintenance whose date text is
// no date has no row there and never counts. Joined by that key, the row is
// read directly, without a second index step.
QString latestMaintenanceKey(const QString& plant, LatestMaintenance latest = {}) {
    const QString key = latest.onlyBefore ? QStringLiteral("IIF(ld.\"Datum\" < ?, ld.RDB$DB_KEY, NULL)")
                                          : QStringLiteral("ld.RDB$DB_KEY");
    QString period;
    if (latest.from)
        period += QStringLiteral(" AND ld.\"Datum\" >= ?");
    if (latest.to)
        period += QStringLiteral(" AND ld.\"Datum\" <= ?");
    return QStringLiteral("(SELECT FIRST 1 %1 FROM \"tblwrt_datum\" ld WHERE ld.\"AnlID\" = %2.\"AnlID\"")
               .arg(key, plant) +
           period + QStringLiteral(" ORDER BY ld.\"AnlID\" DESC, ld.\"Datum\" DESC, ld.\"WrtID\" DESC)");
}

// The dated row of the latest maintenance, joined as "w": its "WrtID" leads
// to the maintenance's other rows, and it carries the date text, the sample's
// COD and BOD5, the rating and the operator's name, with "MitBetreiber" 1
// where the maintenance has an operator row (store/ReadDates).
const QString kLatestMaintenanceRow = QStringLiteral("LEFT JOIN \"tblwrt_datum\" w ON w.RDB$DB_KEY = ");

// Joins the latest maintenance of the plant "a" as "w" (latestMaintenanceKey),
// where the plant comes through a join: the server looks the maintenance up by
// the subquery's result and checks the join condition with it again, so the
// subquery runs twice for each plant.
QString latestMaintenanceJoin() {
    return kLatestMaintenanceRow + latestMaintenanceKey(QStringLiteral("a"));
}

// Where the plants lead the statement: every plant as "a" with the key of its
// latest maintenance as "LetzteWartung", the derived table running the
// subquery once per plant; kLatestMaintenanceOfPlants joins it as "w". The
// derived table carries only the plant's columns the statement reads
// (`columns`, "AnlID" always): every further column would be copied into
// each of its rows.
QString plantsWithLatestMaintenance(std::initializer_list<const char*> columns,
                                    LatestMaintenance latest = {}) {
    QString carried = QStringLiteral("a0.\"AnlID\"");
    for (const char* column : columns)
        carried += QStringLiteral(", a0.") + db::quoteIdentifier(QString::fromLatin1(column));
    return QStringLiteral("(SELECT ") + carried + QStringLiteral(", ") +
           latestMaintenanceKey(QStringLiteral("a0"), latest) +
           QStringLiteral(" AS \"LetzteWartung\" FROM \"tblanl\" a0) a");
}

const QString kLatestMaintenanceOfPlants = kLatestMaintenanceRow + QStringLiteral("a.\"LetzteWartung\"");

// The dates of the removal "f", read from their texts; NULL where a text is no date.
const QString kRemovalDates =
    QStringLiteral("\"tblanl_vk_faekal_datum\" fd ON fd.\"AnlVKFaekalID\" = f.\"AnlVKFaekalID\"");
const QString kRemovalDatesJoin = QStringLiteral("LEFT JOIN ") + kRemovalDates;

// A removal date as a date: NULL, so never inside a period, when its text is no date.
QString removalDate(const char* column) {
    return QStringLiteral("fd.") + db::quoteIdentifier(QString::fromLatin1(column));
}

// The rating of the latest maintenance as the results show it.
const QString kRatingText = QStringLiteral(
    "CASE w.\"Bewertung\" WHEN 0 THEN 'ohne sichtbare Mängel' WHEN 1 THEN 'mit leichten Mängeln' "
    "WHEN 2 THEN 'mit schweren Mängeln' END AS \"Bewertung\"");

// A firm as the list of firms shows it.
QString firmText(const QString& alias) {
    return QStringLiteral("COALESCE(%1.\"Firma1\", '') || ' ' || COALESCE(%1.\"Firma2\", '')").arg(alias);
}

// A decimal shown with two places.
QString twoPlaces(const QString& column, const QString& name) {
    return QStringLiteral("CAST(%1 AS NUMERIC(18,2)) AS \"%2\"").arg(column, name);
}

// The statement text grows in reading order, and so do its parameters.
//
// Where a kind needs the latest maintenance and its rows to exist, the
// statements still join them as outer joins and test their keys in the
// conditions: the server then goes from the plant to its latest maintenance
// and its rows by their keys, in this order, whatever its statistics say,
// instead of reading every maintenance chamber first.
//
// A plant's chambers are found by the plant's index alone ("VKNummer" + 0):
// the index of the chamber number holds every plant's chamber n and would
// be read whole for every plant.
class StatementBuilder {
public:
    explicit StatementBuilder(const QString& selectAndFrom)
        : m_sql(selectAndFrom) {}

    StatementBuilder& from(const QString& text, std::initializer_list<QVariant> values = {}) {
        m_sql += QLatin1Char(' ') + text;
        for (const QVariant& value : values)
            m_statement.params.add(value);
        return *this;
    }
    // A parameter of the text added last, by the constructor or from().
    void param(const QVariant& value) { m_statement.params.add(value); }
    // A parameter of the conditions, after those added so far.
    void whereParam(const QVariant& value) { m_whereParams.push_back(value); }
    StatementBuilder& where(const QString& condition, std::initializer_list<QVariant> values = {}) {
        m_conditions.push_back(condition);
        for (const QVariant& value : values)
            m_whereParams.push_back(value);
        return *this;
    }
    void textCriterion(const QString& column, const QString& text) {
        const TextComparison comparison = textComparison(text);
        where(QStringLiteral("UPPER(%1) %2 CAST(? AS VARCHAR(255))%3")
                  .arg(column, comparison.like ? QStringLiteral("LIKE") : QStringLiteral("="),
                       comparison.like ? QStringLiteral(" ESCAPE '\\'") : QString()),
              {comparison.value});
    }
    SearchStatement finish() {
        m_statement.sql = m_sql;
        if (!m_conditions.isEmpty())
            m_statement.sql += QStringLiteral(" WHERE ") + m_conditions.join(QStringLiteral(" AND "));
        for (const QVariant& value : m_whereParams)
            m_statement.params.add(value);
        return m_statement;
    }

private:
    QString m_sql;
    QStringList m_conditions;
    std::vector<QVariant> m_whereParams;
    SearchStatement m_statement;
};

// The plant with its permit, the columns most kinds show first.
const QString kPlantColumns = QStringLiteral(
    "a.\"AnlID\" AS \"TFID\", e.\"ErlaubnisNr\", a.\"PLZ\", a.\"Ort\", a.\"Strasse\", a.\"HausNr\"");

// The removal's date column of each status 0 to 4.
constexpr std::array<const char*, 5> kStatusDateColumns = {"SollTermin", "AbfuhrBestellt", "AbfuhrErfolgt",
                                                           "GebuehrenbVersendet", "GebuehrenbEingegangen"};

} // namespace

QString upperCaseForDatabase(const QString& text) {
    QString upper;
    upper.reserve(text.size());
    for (const QChar c : text)
        upper += c.toUpper();
    return upper;
}

TextComparison textComparison(const QString& text) {
    const QString upper = upperCaseForDatabase(text);
    if (!upper.contains(QLatin1Char('*')))
        return {false, upper};
    QString pattern;
    for (const QChar c : upper) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1Char('%');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\') + c;
        else
            pattern += c;
    }
    return {true, pattern};
}

std::pair<QDate, QDate> quarterPeriod(int quarter, int year) {
    const QDate first(year, 3 * quarter - 2, 1);
    return {first, first.addMonths(3).addDays(-1)};
}

QDate fiveYearsBefore(const QDate& today) {
    return today.addYears(-5);
}

SearchStatement anlagenStatement(const TGetResultsSet_Anlagen& c) {
    StatementBuilder statement(
        QStringLiteral(
            "SELECT a.\"AnlID\" AS \"TFID\", e.\"ErlaubnisNr\", a.\"PLZ\", a.\"Ort\", a.\"Ortsteil\", "
            "a.\"Strasse\", a.\"HausNr\", t.\"Bezeichnung\" AS \"Verfahren\", w.\"Wartungstermin\", "
            "w.\"P_CSB\", w.\"P_BSB5\", "
            "CASE WHEN e.\"Eigenwartung\" = 0 THEN 'Nein' ELSE 'Ja' END AS \"Eigenwartung\", ") +
        kRatingText + QStringLiteral(" FROM "));
    statement.from(plantsWithLatestMaintenance({"PLZ", "Ort", "Ortsteil", "Strasse", "HausNr"},
                                               {.from = c.UseWartungVon, .to = c.UseWartungBis}));
    if (c.UseWartungVon)
        statement.param(c.WartungVon);
    if (c.UseWartungBis)
        statement.param(c.WartungBis);
    statement.from(
        QStringLiteral("JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\""
                       " JOIN \"tblanl_bio\" b ON b.\"AnlID\" = a.\"AnlID\" AND b.\"BioNummer\" = 1"
                       " JOIN \"tblanl_vk\" v ON v.\"AnlID\" = a.\"AnlID\" AND v.\"VKNummer\" + 0 = 1"
                       " LEFT JOIN \"tbldef_anl_typen\" t ON t.\"DefAnlTypenID\" = b.\"DefAnlTypenID\""));
    statement.from(kLatestMaintenanceOfPlants);
    if (c.UseErlaubnisNr)
        statement.textCriterion(QStringLiteral("e.\"ErlaubnisNr\""), c.ErlaubnisNrText);
    if (c.UseOrt)
        statement.textCriterion(QStringLiteral("a.\"Ort\""), c.OrtText);
    if (c.UseOrtsteil)
        statement.textCriterion(QStringLiteral("a.\"Ortsteil\""), c.OrtsteilText);
    if (c.UseBundesland)
        statement.where(QStringLiteral("e.\"DefBundeslaenderID\" = ?"), {c.BundeslandID});
    if (c.UseVerband)
        statement.where(QStringLiteral("v.\"DefVerbaendeID\" = ?"), {c.VerbandID});
    if (c.UseVerfahren) {
        if (c.VerfahrenID == kVerfahrenSammelgrube)
            statement.where(QStringLiteral("v.\"AbflusslSammelgr\" = 1"));
        else
            statement.where(QStringLiteral("b.\"DefAnlTypenID\" = ? AND v.\"AbflusslSammelgr\" = 0"),
                            {c.VerfahrenID});
    }
    if (c.UseCSB)
        statement.where(QStringLiteral("w.\"P_CSB\" > ?"), {c.CSBWert});
    if (c.UseBSB5)
        statement.where(QStringLiteral("w.\"P_BSB5\" > ?"), {c.BSB5Wert});
    if (c.UseEigenwartung)
        statement.where(QStringLiteral("e.\"Eigenwartung\" = ?"), {c.EigenwartungIndex});
    if (c.UseBewertung)
        statement.where(QStringLiteral("w.\"Bewertung\" = ?"), {c.BewertungIndex});
    return statement.finish();
}

SearchStatement protokolleStatement(const TGetResultsSet_Protokolle& c) {
    // A plant is due when its latest maintenance is dated before the plan
    // date: the derived table gives it only then, and without it the plant
    // has no operator and firm rows to show.
    StatementBuilder statement(
        QStringLiteral("SELECT a.\"AnlID\" AS \"TFID\", e.\"ErlaubnisNr\", w.\"Betreiber\", "
                       "f.\"Firma1\", w.\"Wartungstermin\", a.\"DatumNaechsteWartung\" FROM ") +
        plantsWithLatestMaintenance({"DatumNaechsteWartung"}, {.onlyBefore = true}));
    statement.param(c.PlanTermin);
    statement.from(QStringLiteral("JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\" ") +
                   kLatestMaintenanceOfPlants +
                   QStringLiteral(" LEFT JOIN \"tblwrt_firmen\" f ON f.\"WrtID\" = w.\"WrtID\""));
    statement.where(QStringLiteral("w.\"MitBetreiber\" = 1 AND f.\"WrtID\" IS NOT NULL"));
    return statement.finish();
}

SearchStatement schlammabfuhrStatement(const TGetResultsSet_Schlammabfuhr& c, const QDate& today) {
    StatementBuilder statement(
        QStringLiteral("SELECT ") + kPlantColumns +
        QStringLiteral(", w.\"Betreiber\", w.\"Wartungstermin\", v.\"Bezeichnung\", ") +
        twoPlaces(QStringLiteral("f.\"Kammer1\""), QStringLiteral("Kammer1")) + QStringLiteral(", ") +
        twoPlaces(QStringLiteral("f.\"Kammer2\""), QStringLiteral("Kammer2")) + QStringLiteral(", ") +
        twoPlaces(QStringLiteral("f.\"Kammer3\""), QStringLiteral("Kammer3")) + QStringLiteral(", ") +
        twoPlaces(QStringLiteral("f.\"Kammer4\""), QStringLiteral("Kammer4")) + QStringLiteral(", ") +
        twoPlaces(QStringLiteral("f.\"Gesamtmenge\""), QStringLiteral("Gesamtmenge")) +
        QStringLiteral(", f.\"SollTermin\", f.\"AbfuhrBestellt\" FROM \"tblanl_vk_faekal\" f ") +
        // Every removal has its dates row (a trigger writes it). A criterion on
        // the dates rejects a removal without one anyway: then an inner join,
        // so the server starts from the removals in the period.
        (c.UseSofort || c.UseQuartal || c.UseJahr || c.UseLetzte ? QStringLiteral("JOIN ") + kRemovalDates
                                                                 : kRemovalDatesJoin) +
        QStringLiteral(" JOIN \"tblanl_vk\" v ON v.\"AnlVKID\" = f.\"AnlVKID\""
                       " JOIN \"tblanl\" a ON a.\"AnlID\" = v.\"AnlID\""
                       " JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\""));
    statement.from(latestMaintenanceJoin());
    statement.where(QStringLiteral("f.\"Status\" = 0 AND w.\"MitBetreiber\" = 1"));
    const QString target = removalDate("SollTermin");
    if (c.UseSofort)
        statement.where(target + (c.SofortIndex == 1 ? QStringLiteral(" <= ?") : QStringLiteral(" > ?")),
                        {today});
    if (c.UseQuartal || c.UseJahr) {
        const auto [first, last] = quarterPeriod(c.Quartal, c.Jahr);
        statement.where(target + QStringLiteral(" BETWEEN ? AND ?"), {first, last});
    }
    if (c.UseLetzte)
        statement.where(removalDate("AbfuhrBestellt") + QStringLiteral(" < ?"), {c.LetzteVor});
    return statement.finish();
}

SearchStatement schlammanteileStatement(const TGetResultsSet_Schlammanteile& c) {
    QString shares;
    for (int part = 1; part <= 4; ++part) {
        const QString name = QStringLiteral("Schlammanteil%1").arg(part);
        shares += twoPlaces(QStringLiteral("wv.\"%1\"").arg(name), name) + QStringLiteral(", ");
    }
    StatementBuilder statement(
        QStringLiteral("SELECT ") + kPlantColumns +
        QStringLiteral(", w.\"Betreiber\", w.\"Wartungstermin\", v.\"Bezeichnung\", ") + shares +
        twoPlaces(QStringLiteral("wv.\"SchlammWasser\""), QStringLiteral("SchlammWasser")) +
        QStringLiteral(" FROM ") + plantsWithLatestMaintenance({"PLZ", "Ort", "Strasse", "HausNr"}));
    statement.from(
        QStringLiteral("JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\" ") +
        kLatestMaintenanceOfPlants +
        QStringLiteral(" LEFT JOIN \"tblwrt_vk\" wv ON wv.\"WrtID\" = w.\"WrtID\" AND wv.\"IstAktiv\" = 1"
                       " LEFT JOIN \"tblanl_vk\" v ON v.\"AnlID\" = a.\"AnlID\""
                       " AND v.\"VKNummer\" + 0 = wv.\"VKNummer\""));
    statement.where(QStringLiteral("v.\"AnlVKID\" IS NOT NULL AND w.\"MitBetreiber\" = 1"));
    const std::array<int, 4> minimums = {c.MinKammer1, c.MinKammer2, c.MinKammer3, c.MinKammer4};
    for (int part = 1; part <= 4; ++part) {
        statement.where(
            QStringLiteral("(wv.\"Schlammanteil%1\" >= ? OR wv.\"Schlammanteil%1\" IS NULL)").arg(part),
            {minimums[static_cast<size_t>(part - 1)]});
    }
    statement.where(QStringLiteral("wv.\"SchlammWasser\" >= ?"), {c.MinGesamt});
    return statement.finish();
}

namespace {

// Whether a status row of kind 4 tests one of the removal's dates (and so
// rejects a removal without its dates row).
bool statusTestsADate(int status, bool usePeriod) {
    return status == kStatusFuenfJahre ||
           (usePeriod && status >= 0 && status < static_cast<int>(kStatusDateColumns.size()));
}

// The condition of one status row of kind 4.
QString statusCondition(int status, bool usePeriod, const QDate& from, const QDate& to, const QDate& today,
                        QVariantList& values) {
    if (status == kStatusFuenfJahre) {
        values.append(fiveYearsBefore(today));
        return removalDate("AbfuhrErfolgt") + QStringLiteral(" <= ?");
    }
    values.append(status);
    QString condition = QStringLiteral("f.\"Status\" = ?");
    if (statusTestsADate(status, usePeriod)) {
        condition += QStringLiteral(" AND ") + removalDate(kStatusDateColumns[static_cast<size_t>(status)]) +
                     QStringLiteral(" BETWEEN ? AND ?");
        values.append(from);
        values.append(to);
    }
    return QLatin1Char('(') + condition + QLatin1Char(')');
}

} // namespace

SearchStatement schlammentsorgungStatement(const TGetResultsSet_Schlammentsorgung& c, const QDate& today) {
    StatementBuilder statement(QStringLiteral(
        "SELECT v.\"AnlID\" AS \"TFID\", v.\"KennNrGemeinde\", f.\"SollTermin\", f.\"Abgefahren\", "
        "f.\"Status\", "
        "f.\"AbfuhrBestellt\", f.\"AbfuhrErfolgt\", f.\"GebuehrenbVersendet\", f.\"GebuehrenbEingegangen\" "
        "FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON v.\"AnlVKID\" = f.\"AnlVKID\""));
    // As with the removals to order: when every chosen row tests a date, an
    // inner join lets the server start from the dates.
    const bool rowA = c.UseStatusA;
    const bool rowB = c.UseStatusB;
    const bool everyRowTestsADate = (rowA || rowB) && (!rowA || statusTestsADate(c.StatusA, c.UsePeriodA)) &&
                                    (!rowB || statusTestsADate(c.StatusB, c.UsePeriodB));
    statement.from(everyRowTestsADate ? QStringLiteral("JOIN ") + kRemovalDates : kRemovalDatesJoin);
    QVariantList values;
    QStringList rows;
    if (rowA)
        rows.append(statusCondition(c.StatusA, c.UsePeriodA, c.AVon, c.ABis, today, values));
    if (rowB)
        rows.append(statusCondition(c.StatusB, c.UsePeriodB, c.BVon, c.BBis, today, values));
    if (!rows.isEmpty()) {
        statement.where(QLatin1Char('(') + rows.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        for (const QVariant& value : values)
            statement.whereParam(value);
    }
    return statement.finish();
}

SearchStatement wartungsfirmenStatement(const TGetResultsSet_Wartungsfirmen& c) {
    // From the firm's maintenances (by the index of the firm text) to their
    // plants, each once, rather than through every plant's maintenances.
    StatementBuilder statement(
        QStringLiteral("SELECT ") + kPlantColumns + QStringLiteral(", w.\"Wartungstermin\", ") + kRatingText +
        QStringLiteral(", w.\"Betreiber\" FROM (SELECT DISTINCT x.\"AnlID\" FROM \"tblwrt_firmen\" xf"
                       " JOIN \"tblwrt\" x ON x.\"WrtID\" = xf.\"WrtID\" WHERE ") +
        firmText(QStringLiteral("xf")) +
        QStringLiteral(" = CAST(? AS VARCHAR(255))) fa JOIN \"tblanl\" a ON a.\"AnlID\" = fa.\"AnlID\""
                       " JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\""));
    statement.param(c.FirmaText);
    statement.from(latestMaintenanceJoin());
    return statement.finish();
}

SearchStatement schlammentsorgungDetailsStatement(int anlId) {
    QString amounts;
    for (int part = 1; part <= 4; ++part) {
        const QString name = QStringLiteral("Kammer%1").arg(part);
        amounts += twoPlaces(QStringLiteral("f.\"%1\"").arg(name), name) + QStringLiteral(", ");
    }
    StatementBuilder statement(
        QStringLiteral("SELECT e.\"ErlaubnisNr\", a.\"PLZ\", a.\"Ort\", a.\"Strasse\", a.\"HausNr\", "
                       "v.\"Bezeichnung\", ") +
        amounts + twoPlaces(QStringLiteral("f.\"Gesamtmenge\""), QStringLiteral("Gesamtmenge")) +
        QStringLiteral(" FROM \"tblanl_vk\" v JOIN \"tblanl\" a ON a.\"AnlID\" = v.\"AnlID\""
                       " JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\""
                       " LEFT JOIN \"tblanl_vk_faekal\" f ON f.\"AnlVKID\" = v.\"AnlVKID\""));
    // From the plant's chambers to their removals, not through every removal.
    statement.where(QStringLiteral("v.\"AnlID\" = ? AND f.\"AnlVKID\" IS NOT NULL"), {anlId});
    return statement.finish();
}

std::vector<SearchChoice> searchStates(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral("SELECT \"DefBundeslaenderID\", \"Bezeichnung\" FROM \"tbldef_bundeslaender\" "
                       "ORDER BY \"DefBundeslaenderID\""));
    std::vector<SearchChoice> states;
    for (int row = 0; row < rows.rowCount(); ++row)
        states.push_back({rows.field(row, 0).asInt(), rows.field(row, 1).asText()});
    return states;
}

QStringList searchFirms(db::Transaction& transaction) {
    // Grouped by the joined text, so firms that differ only in Firma2 stay apart.
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT ") + firmText(QStringLiteral("f")) +
                       QStringLiteral(" AS \"Firma\", MIN(f.\"Firma1\") FROM \"tblwrt_firmen\" f GROUP BY 1 "
                                      "ORDER BY 2, 1"));
    QStringList firms;
    for (int row = 0; row < rows.rowCount(); ++row)
        firms.append(rows.field(row, 0).asText());
    return firms;
}

} // namespace k4::exchange
