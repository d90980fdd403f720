/*
 * Turns the elements of an XML document into SQL statements, written to a work file rather than
 * run here. An import set is a tree: each node names an element and holds target tables with
 * columns and sources, set up through the Add and Set methods before ImportNode walks the
 * document. For each occurrence, ImportNode queries the database for existing rows, then
 * CollectValues fills the column and value lists and WriteStatement makes a statement of them. A
 * successful key lookup leaves its tables and key in UpdHelper, which turns INSERT into UPDATE for
 * those tables.
 */
#include "uImportSet.h"

#include "exchange/uDatabase.h"
#include "exchange/uImportSetTools_Klarion4.h"
#include "exchange/uImportTools.h"
#include "platform/db/Connection.h"
#include "platform/text/Codec.h"
#include "platform/xml/XPathDocument.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace k4;

namespace k4::exchange {

namespace {

QStringList commaList(const QString& text) {
    QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    // Items of blanks alone survive the split and become empty by trimming: "A, ,B" gives A and B.
    items.removeAll(QString());
    return items;
}

// Adds the quotes and nothing else, so a quote inside the text must already be escaped by the
// caller.
QString literal(const QString& escaped) {
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// "[absolute XPath]" in a key expression.
const QRegularExpression& placeholderPattern() {
    // The capture ends at the first closing bracket, so a path inside a placeholder cannot carry a
    // predicate such as [1].
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\]]+)\\]"));
    return pattern;
}

// The next or current id of the column's id kind; a column without one gets a
// literal that no id column takes, so its statement fails.
QString idValue(const QString& column, bool next) {
    const auto field = exchange::IdHelperFieldOf(column);
    if (!field)
        return literal(QStringLiteral("VIOLATE_CONSTRAINT"));
    return next ? IDHelperNext(*field) : IDHelperCurrent(*field);
}

} // namespace

TImportSet::TImportSet() = default;

TImportSet::TImportSet(const QString& elementName)
    : ElementName(elementName) {
}

TImportSet::~TImportSet() = default;

// The four lists grow together: one index means the same table in each. The other Add methods for
// columns, sources and log values work on the table added last.
void TImportSet::AddTable(const QString& table) {
    TargetTables << table;
    Sources.emplace_back();
    Columns.emplace_back();
    LogValues.emplace_back();
}

void TImportSet::AddColumn(const QString& column) {
    if (TargetTables.isEmpty())
        throw std::logic_error("TImportSet::AddColumn before AddTable");
    Columns.back() << column;
}

void TImportSet::AddSource(const QString& source) {
    // Source i belongs to column i, so a source may not run ahead of the columns. The id check
    // below looks at the last column, which is why each column is followed directly by its source.
    if (TargetTables.isEmpty() || Sources.back().size() >= Columns.back().size())
        throw std::logic_error("TImportSet::AddSource without its column");
    const bool idSource = source.startsWith(QLatin1Char('+')) || source.startsWith(QLatin1Char('='));
    if (idSource && !exchange::IdHelperFieldOf(Columns.back().last()))
        throw std::invalid_argument("an id source on a column without an id kind: " +
                                    Columns.back().last().toStdString());
    Sources.back() << source;
}

void TImportSet::AddLogValue(const QString& childElement) {
    if (TargetTables.isEmpty())
        throw std::logic_error("TImportSet::AddLogValue before AddTable");
    LogValues.back() << childElement;
}

void TImportSet::AddPreCheck(const QString& xpath, const QString& table, const QString& column,
                             const QString& keyColumn, const QString& keyExpression, unsigned char kind) {
    PreChecks.push_back({xpath, table, column, keyColumn, keyExpression, kind});
}

void TImportSet::AddPostSQL(const QString& statement) {
    PostStatements << statement;
}

// updateTables is a comma list of the tables that get an UPDATE instead of an INSERT once the key
// is found.
void TImportSet::SetKeyLookup(const QString& table, const QString& keyColumn, const QString& keyXPath,
                              const QString& updateTables, const QString& idColumn) {
    KeyLookup.Table = table;
    KeyLookup.KeyColumn = keyColumn;
    KeyLookup.KeyXPath = keyXPath;
    KeyLookup.UpdateTables = commaList(updateTables);
    KeyLookup.IdColumn = idColumn;
    KeyLookup.Active = true;
}

// The column name is also the name of the child element from which ImportNode reads the value.
void TImportSet::SetSubKey(const QString& column) {
    SubKey.Column = column;
    SubKey.Active = true;
}

// Holds one table at a time; a second call replaces the first.
void TImportSet::SetUpdateColumns(const QString& table, const QString& columns) {
    UpdateColumns.Table = table;
    UpdateColumns.Columns = commaList(columns);
    UpdateColumns.Active = true;
}

// Each child is its own heap object, so the returned reference stays valid while further children
// are added.
TImportSet& TImportSet::AddChild(const QString& elementName) {
    Children.push_back(std::make_unique<TImportSet>(elementName));
    return *Children.back();
}

// Returns 1 when the element does not occur, 2 when a pre-check stops the import and 0 otherwise.
// A stop at the second occurrence leaves the statements of the first in the file.
int TImportSet::ImportNode(TDatabase& database, QIODevice& sqlFile, QIODevice& logFile,
                           const xml::XPathDocument& document, const QString& parentPath) {
    const QString path = parentPath + QLatin1Char('/') + ElementName;
    const int occurrences = document.count(path);
    if (occurrences == 0)
        return 1;
    for (int k = 1; k <= occurrences; ++k) {
        // XPath counts from 1: the second Item below /Root is /Root/Item[2]. Children receive this
        // path as their parent, so they see the elements of this occurrence alone.
        const QString occurrence = path + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
        if (RunPreChecks(database, logFile, document) == 2)
            return 2;
        // Must come before the tables, since WriteStatement decides between INSERT and UPDATE by
        // what the lookup leaves behind.
        if (KeyLookup.Active)
            RunKeyLookup(database, document);
        if (SubKey.Active)
            SubKey.Value = XPathValue(document, occurrence + QLatin1Char('/') + SubKey.Column);
        for (std::size_t table = 0; table < static_cast<std::size_t>(TargetTables.size()); ++table) {
            CollectValues(table, sqlFile, logFile, document, occurrence);
            // A table with an empty name gets no statement, but its log values are written and its
            // special columns handled all the same.
            if (!TargetTables[table].isEmpty())
                WriteStatement(TargetTables[table], sqlFile);
        }
        // Children follow the parent's own statements, so a parent row precedes the rows below it
        // in the file; the post statements close the occurrence.
        for (const auto& child : Children)
            child->ImportNode(database, sqlFile, logFile, document, occurrence);
        for (const QString& statement : PostStatements)
            WriteLine(sqlFile, statement);
    }
    return 0;
}

int TImportSet::RunPreChecks(TDatabase& database, QIODevice& logFile, const xml::XPathDocument& document) {
    for (const TImportPreCheckRecord& check : PreChecks) {
        // Kind 0 stops the import when the value exists, kind 1 reports to the log; higher kinds
        // are skipped.
        if (check.Kind > 1)
            continue;
        const QString value = exchange::ElementText(document, check.XPath);
        if (value.isEmpty())
            continue;
        QString select = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                             .arg(db::quoteIdentifier(check.Table), db::quoteIdentifier(check.Column));
        // The checked value comes first because its question mark does; the placeholders' values
        // follow from left to right.
        db::Params params{value};
        if (!check.KeyColumn.isEmpty() && !check.KeyExpression.isEmpty()) {
            // Every placeholder becomes a parameter holding its element's value.
            QString expression;
            qsizetype done = 0;
            auto matches = placeholderPattern().globalMatch(check.KeyExpression);
            while (matches.hasNext()) {
                const auto match = matches.next();
                // Text between placeholders is copied as SQL: UPPER([/R/N]) becomes UPPER(?) with
                // the text of /R/N as parameter.
                expression += check.KeyExpression.mid(done, match.capturedStart() - done) + QLatin1Char('?');
                params.add(exchange::ElementText(document, match.captured(1)));
                done = match.capturedEnd();
            }
            expression += check.KeyExpression.mid(done);
            select += QStringLiteral(" AND %1 = %2").arg(db::quoteIdentifier(check.KeyColumn), expression);
        }
        database.OpenQuery(select, params);
        const bool found = !database.DataSet.eof() && database.DataSet.fields(0).asInteger() > 0;
        if (check.Kind == 0) {
            if (found)
                return 2;
            continue;
        }
        // Logs true when no row holds the value yet, false when one does.
        WriteLine(logFile, QStringLiteral("[CHANGENOTIFY][") + check.XPath +
                               (found ? QStringLiteral("]:false") : QStringLiteral("]:true")));
    }
    return 0;
}

// Each early return leaves UpdHelper and the id helpers as they were.
void TImportSet::RunKeyLookup(TDatabase& database, const xml::XPathDocument& document) {
    const QString key = exchange::ElementText(document, KeyLookup.KeyXPath);
    if (key.isEmpty())
        return;
    database.OpenQuery(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(db::quoteIdentifier(KeyLookup.IdColumn), db::quoteIdentifier(KeyLookup.Table),
                                db::quoteIdentifier(KeyLookup.KeyColumn)),
                       {key});
    if (database.DataSet.eof())
        return;
    const QString id = database.DataSet.fields(0).asString();
    if (id.isEmpty())
        return;
    UpdHelper.Tables = KeyLookup.UpdateTables;
    UpdHelper.KeyColumn = KeyLookup.IdColumn;
    UpdHelper.KeyValue = id;
    KeyLookup.FoundId = id;
    // If the id column has an id kind, the found id also goes into that kind's helper.
    if (const auto field = exchange::IdHelperFieldOf(KeyLookup.IdColumn)) {
        TIDHelper& helper = IDHelpers[static_cast<std::size_t>(*field)];
        helper.Mode = 0;
        helper.Value = id;
    }
}

// Fills both statement lists in step, so that position i of each describes the same column. The
// first character of a source selects how its value is made; a source without a known code is an
// element path relative to this occurrence.
void TImportSet::CollectValues(std::size_t table, QIODevice& sqlFile, QIODevice& logFile,
                               const xml::XPathDocument& document, const QString& path) {
    StatementColumns.clear();
    StatementValues.clear();
    for (const QString& name : LogValues[table]) {
        const QString element = path + QLatin1Char('/') + name;
        WriteLine(logFile, QStringLiteral("[VALUE][") + element + QStringLiteral("]:") +
                               XPathValue(document, element));
    }
    const QStringList& columns = Columns[table];
    const QStringList& sources = Sources[table];
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString& column = columns[i];
        const QString& source = sources[i];
        const QChar code = source.isEmpty() ? QChar() : source.front();
        QString value;
        switch (code.unicode()) {
        case '$':
            value = literal(EscapeSql(source.mid(1)));
            break;
        case '(':
            // A source in parentheses goes into the statement as SQL, parentheses included and
            // unquoted.
            value = source;
            break;
        case '+':
        case '=':
            value = idValue(column, code == QLatin1Char('+'));
            break;
        case '?': {
            const QString text = XPathValue(document, path + QLatin1Char('/') + source.mid(1));
            // The column is left out entirely, so an UPDATE keeps its old value. A plain path with
            // empty text writes '' instead.
            if (text.isEmpty())
                continue;
            value = literal(text);
            break;
        }
        case '#':
            // The hook gets both lists, values before columns. The continue skips the shared
            // append below, so whatever this column contributes has to come from the hook.
            SpecialColumnHook(document, sqlFile, logFile, column, source, ElementName, path, StatementValues,
                              StatementColumns);
            continue;
        default:
            value = literal(XPathValue(document, path + QLatin1Char('/') + source));
        }
        StatementColumns << db::quoteIdentifier(column);
        StatementValues << value;
    }
}

void TImportSet::WriteStatement(const QString& table, QIODevice& sqlFile) {
    const auto add = [this](QStringView text) {
        StatementText.Append(text::encode(text::Charset::Win1252, text));
    };
    StatementText.Clear();
    if (!UpdHelper.Tables.contains(table, Qt::CaseInsensitive)) {
        add(QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table) + QStringLiteral(" ("));
        add(StatementColumns.join(QLatin1Char(',')));
        add(QStringLiteral(") VALUES ("));
        add(StatementValues.join(QLatin1Char(',')));
        add(QStringLiteral(");"));
    } else {
        // The column restriction concerns its own table; other updated tables take all collected
        // columns.
        const bool restricted =
            UpdateColumns.Active && UpdateColumns.Table.compare(table, Qt::CaseInsensitive) == 0;
        QStringList assignments;
        for (qsizetype i = 0; i < StatementColumns.size(); ++i) {
            const QString& quoted = StatementColumns[i];
            // Strips the quotes for the comparison with the plain names: a quoted NAME has 6
            // characters, and mid(1, 4) gives NAME.
            const QString bare = quoted.mid(1, quoted.size() - 2);
            if (!restricted || UpdateColumns.Columns.contains(bare, Qt::CaseInsensitive))
                assignments << quoted + QLatin1Char('=') + StatementValues[i];
        }
        // Without a sub-key value the row to update is unknown: nothing is overwritten.
        if (assignments.isEmpty() || (SubKey.Active && SubKey.Value.isEmpty()))
            return;
        add(QStringLiteral("UPDATE ") + db::quoteIdentifier(table) + QStringLiteral(" SET "));
        add(assignments.join(QLatin1Char(',')));
        // The key value is the id as read from the database, so it is escaped here.
        add(QStringLiteral(" WHERE ") + db::quoteIdentifier(UpdHelper.KeyColumn) + QLatin1Char('=') +
            literal(EscapeSql(UpdHelper.KeyValue)));
        // Narrows the update to one sub-key below the found id; otherwise all rows with that id
        // would take these values.
        if (SubKey.Active)
            add(QStringLiteral(" AND ") + db::quoteIdentifier(SubKey.Column) + QLatin1Char('=') +
                literal(SubKey.Value));
        add(QStringLiteral(";"));
    }
    exchange::WriteWorkLine(sqlFile, QByteArrayView(StatementText.AsString()));
}

// For log lines and post statements, passed on as text; WriteStatement hands over bytes it has
// already encoded.
void TImportSet::WriteLine(QIODevice& file, const QString& text) {
    exchange::WriteWorkLine(file, QStringView(text));
}

} // namespace k4::exchange
