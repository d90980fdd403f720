#include "uImportSet.h"

#include "exchange/import/uImportSetTools_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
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
    items.removeAll(QString());
    return items;
}

QString literal(const QString& escaped) {
    QString text;
    text.reserve(escaped.size() + 2);
    text.append(QLatin1Char('\'')).append(escaped).append(QLatin1Char('\''));
    return text;
}

// "[absolute XPath]" in a key expression.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\]]+)\\]"));
    return pattern;
}

// A statement as it runs: without the terminator that the trace line carries.
QString executedText(const QString& statement) {
    QString text = statement.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

// Runs a check or lookup: false when no row came back. A value longer than its
// column matches no stored row, so it finds nothing instead of ending the import.
bool selectsRow(TDatabase& database, const QString& select, const db::Params& params) {
    try {
        database.OpenQuery(select, params);
    } catch (const db::TextParameterError& error) {
        if (error.fault() != db::TextParameterError::Fault::TooLong)
            throw;
        database.DataSet = {};
        return false;
    }
    return !database.DataSet.eof();
}

} // namespace

TImportSet::TImportSet() = default;

TImportSet::TImportSet(const QString& elementName)
    : ElementName(elementName) {
}

TImportSet::~TImportSet() = default;

void TImportSet::AddTable(const QString& table) {
    TargetTables << table;
    Sources.emplace_back();
    Columns.emplace_back();
    m_quotedColumns.emplace_back();
    LogValues.emplace_back();
}

void TImportSet::AddColumn(const QString& column) {
    if (TargetTables.isEmpty())
        throw std::logic_error("TImportSet::AddColumn before AddTable");
    Columns.back() << column;
    m_quotedColumns.back() << db::quoteIdentifier(column);
}

void TImportSet::AddSource(const QString& source) {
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
    TImportPreCheckRecord check{xpath, table, column, keyColumn, keyExpression, kind, {}, {}};
    check.Count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                      .arg(db::quoteIdentifier(table), db::quoteIdentifier(column));
    if (!keyColumn.isEmpty() && !keyExpression.isEmpty()) {
        // Every placeholder becomes a parameter holding its element's value.
        QString expression;
        qsizetype done = 0;
        auto matches = placeholderPattern().globalMatch(keyExpression);
        while (matches.hasNext()) {
            const auto match = matches.next();
            expression += keyExpression.mid(done, match.capturedStart() - done) + QLatin1Char('?');
            check.KeyXPaths << match.captured(1);
            done = match.capturedEnd();
        }
        expression += keyExpression.mid(done);
        check.Count += QStringLiteral(" AND %1 = %2").arg(db::quoteIdentifier(keyColumn), expression);
    }
    PreChecks.push_back(std::move(check));
}

void TImportSet::AddPostSQL(const QString& statement) {
    PostStatements << statement;
    PostNarrowed.emplace_back();
}

void TImportSet::AddPostSQL(const QString& statement, const NarrowedPostStatement& narrowed) {
    PostStatements << statement;
    PostNarrowed.emplace_back(narrowed);
}

void TImportSet::SetKeyLookup(const QString& table, const QString& keyColumn, const QString& keyXPath,
                              const QString& updateTables, const QString& idColumn) {
    KeyLookup.Table = table;
    KeyLookup.KeyColumn = keyColumn;
    KeyLookup.KeyXPath = keyXPath;
    KeyLookup.UpdateTables = commaList(updateTables);
    KeyLookup.IdColumn = idColumn;
    KeyLookup.Active = true;
}

void TImportSet::SetSubKey(const QString& column) {
    SubKey.Column = column;
    SubKey.Active = true;
}

void TImportSet::SetUpdateColumns(const QString& table, const QString& columns) {
    UpdateColumns.Table = table;
    UpdateColumns.Columns = commaList(columns);
    UpdateColumns.Active = true;
}

TImportSet& TImportSet::AddChild(const QString& elementName) {
    Children.push_back(std::make_unique<TImportSet>(elementName));
    return *Children.back();
}

void TImportSet::AddDateElement(const QString& childElement) {
    DateElements << childElement;
}

void TImportSet::AddOccurrenceCheck(OccurrenceCheck check) {
    OccurrenceChecks.push_back(std::move(check));
}

QString TImportSet::OccurrenceText(const xml::XPathDocument& document, const QString& path,
                                   const QString& child) const {
    if (!m_texts || child.contains(QLatin1Char('/')) || child.contains(QLatin1Char('[')))
        return ElementText(document, path + QLatin1Char('/') + child);
    QString text = m_texts->value(child);
    if (const auto found = text::firstUnrepresentable(text, text::Charset::Win1252))
        throw RecordValueError(text::unstorableCharacterMessage(child, *found));
    return text;
}

QString TImportSet::ChildText(const xml::XPathDocument& document, const QString& path,
                              const QString& child) const {
    QString text = OccurrenceText(document, path, child);
    if (!text.isEmpty() && DateElements.contains(child) && !IsCalendarDate(text))
        throw RecordValueError(QStringLiteral("Das Element \"%1\" enthält kein gültiges Datum (\"%2\").")
                                   .arg(child, text.left(40)));
    return text;
}

int TImportSet::ImportNode(TDatabase& database, ImportOutput& output, const xml::XPathDocument& document,
                           const QString& parentPath) {
    const QString path = parentPath + QLatin1Char('/') + ElementName;
    const int occurrences = document.count(path);
    if (occurrences == 0)
        return 1;
    for (int k = 1; k <= occurrences; ++k) {
        const QString occurrence = path + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
        if (RunPreChecks(database, output.LogFile, document) == 2)
            return 2;
        for (const OccurrenceCheck& check : OccurrenceChecks)
            check(document, occurrence);
        if (KeyLookup.Active)
            RunKeyLookup(database, document);
        // The values below come from the occurrence's own child elements, read in one pass.
        m_texts = document.childTexts(occurrence);
        if (SubKey.Active) {
            m_subKeyValue = OccurrenceText(document, occurrence, SubKey.Column);
            SubKey.Value = EscapeSql(m_subKeyValue);
        }
        for (std::size_t table = 0; table < static_cast<std::size_t>(TargetTables.size()); ++table) {
            CollectValues(table, output, document, occurrence);
            if (!TargetTables[table].isEmpty())
                WriteStatement(TargetTables[table], output);
        }
        for (const auto& child : Children)
            child->ImportNode(database, output, document, occurrence);
        for (std::size_t i = 0; i < static_cast<std::size_t>(PostStatements.size()); ++i)
            WritePostStatement(i, output);
    }
    return 0;
}

namespace {

// One pre-check ready to run: its count query and the values it takes.
struct PreparedCheck {
    const TImportPreCheckRecord* Check;
    QString Count; // "SELECT COUNT(*) FROM ... WHERE ..."
    db::Params Params;
};

// The element texts of one record, each read once: the checks name the same
// few elements (the permit number, the date) again and again.
class RecordTexts {
public:
    explicit RecordTexts(const xml::XPathDocument& document)
        : m_document(document) {}

    // As ElementText; a value it refuses is refused again on every reading.
    const QString& operator()(const QString& xpath) {
        const auto found = m_texts.constFind(xpath);
        if (found != m_texts.constEnd())
            return *found;
        return *m_texts.insert(xpath, exchange::ElementText(m_document, xpath));
    }

private:
    const xml::XPathDocument& m_document;
    QHash<QString, QString> m_texts;
};

PreparedCheck prepareCheck(const TImportPreCheckRecord& check, const QString& value, RecordTexts& texts) {
    PreparedCheck prepared{&check, check.Count, db::Params{value}};
    for (const QString& xpath : check.KeyXPaths)
        prepared.Params.add(texts(xpath));
    return prepared;
}

// The query of a key lookup: its ids for the key, the oldest first (where
// several rows carry the key, the oldest one is taken, as the mappings' key
// expressions do). With first, only that one id: a column of a joined statement.
QString lookupQuery(const TImportUpdateTrigger& lookup, bool first) {
    const QString id = db::quoteIdentifier(lookup.IdColumn);
    return (first ? QStringLiteral("SELECT FIRST 1 ") : QStringLiteral("SELECT ")) + id +
           QStringLiteral(" FROM ") + db::quoteIdentifier(lookup.Table) + QStringLiteral(" WHERE ") +
           db::quoteIdentifier(lookup.KeyColumn) + QStringLiteral(" = ? ORDER BY ") + id;
}

// A key lookup to ask together with the pre-checks.
struct PendingLookup {
    const TImportUpdateTrigger* Lookup;
    QString Key;
};

// The counts of all checks and the ids of the lookups in one statement, one
// round trip; false when the database refused it (a value it cannot compare,
// a value too long for its column), so the checks and lookups then run one by
// one and fail or find nothing each as they do alone. On true, the row is in
// database.DataSet: the counts first, then the ids.
bool selectTogether(TDatabase& database, const std::vector<PreparedCheck>& checks,
                    const std::vector<PendingLookup>& lookups) {
    QStringList columns;
    db::Params params;
    for (const PreparedCheck& check : checks) {
        columns << QLatin1Char('(') + check.Count + QLatin1Char(')');
        for (const QVariant& value : check.Params.positional())
            params.add(value);
    }
    for (const PendingLookup& lookup : lookups) {
        columns << QLatin1Char('(') + lookupQuery(*lookup.Lookup, true) + QLatin1Char(')');
        params.add(lookup.Key);
    }
    try {
        database.OpenQuery(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                               QStringLiteral(" FROM RDB$DATABASE"),
                           params);
    } catch (const db::DbError& error) {
        if (error.isConnectionLost())
            throw;
        database.DataSet = {};
        return false;
    }
    return true;
}

} // namespace

void TImportSet::CollectKeyLookups(std::vector<TImportSet*>& nodes) {
    if (KeyLookup.Active)
        nodes.push_back(this);
    for (const auto& child : Children)
        child->CollectKeyLookups(nodes);
}

int TImportSet::RunPreChecks(TDatabase& database, QIODevice& logFile, const xml::XPathDocument& document) {
    // The values are read in order; one the database must not get ends the
    // reading, and the checks before it still run, as they would one by one.
    std::vector<PreparedCheck> checks;
    std::exception_ptr unreadable;
    RecordTexts texts(document);
    try {
        for (const TImportPreCheckRecord& check : PreChecks) {
            if (check.Kind > 1)
                continue;
            const QString value = texts(check.XPath);
            if (!value.isEmpty())
                checks.push_back(prepareCheck(check, value, texts));
        }
    } catch (const RecordValueError&) {
        unreadable = std::current_exception();
    }
    // The key lookups of the record's nodes ride along: nothing is written
    // before they run. A key they cannot read is left to its node, which
    // refuses the record as before.
    std::vector<TImportSet*> lookupNodes;
    if (!PreChecks.empty())
        CollectKeyLookups(lookupNodes);
    std::vector<PendingLookup> lookups;
    std::vector<TImportSet*> lookupTargets; // beside lookups
    for (TImportSet* node : lookupNodes) {
        node->m_lookupAhead.reset();
        if (unreadable)
            continue;
        try {
            const QString key = texts(node->KeyLookup.KeyXPath);
            if (!key.isEmpty()) {
                lookups.push_back({&node->KeyLookup, key});
                lookupTargets.push_back(node);
            }
        } catch (const RecordValueError&) {
        }
    }
    const bool together = checks.size() + lookups.size() > 1 && selectTogether(database, checks, lookups);
    if (together)
        for (std::size_t i = 0; i < lookups.size(); ++i)
            lookupTargets[i]->m_lookupAhead = LookupAhead{
                lookups[i].Key, database.DataSet.fields(static_cast<int>(checks.size() + i)).asString()};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const PreparedCheck& check = checks[i];
        const bool found = together ? database.DataSet.fields(static_cast<int>(i)).asInteger() > 0
                                    : selectsRow(database, check.Count, check.Params) &&
                                          database.DataSet.fields(0).asInteger() > 0;
        if (check.Check->Kind == 0) {
            if (found)
                return 2;
            continue;
        }
        WriteLine(logFile, QStringLiteral("[CHANGENOTIFY][") + check.Check->XPath +
                               (found ? QStringLiteral("]:false") : QStringLiteral("]:true")));
    }
    if (unreadable)
        std::rethrow_exception(unreadable);
    return 0;
}

void TImportSet::RunKeyLookup(TDatabase& database, const xml::XPathDocument& document) {
    const QString key = exchange::ElementText(document, KeyLookup.KeyXPath);
    if (key.isEmpty())
        return;
    QString found;
    if (m_lookupAhead && m_lookupAhead->Key == key) {
        found = m_lookupAhead->Found;
    } else {
        if (!selectsRow(database, lookupQuery(KeyLookup, false), {key}))
            return;
        found = database.DataSet.fields(0).asString();
    }
    if (found.isEmpty())
        return;
    UpdHelper.Tables = KeyLookup.UpdateTables;
    UpdHelper.KeyColumn = KeyLookup.IdColumn;
    UpdHelper.KeyValue = found;
    KeyLookup.FoundId = found;
    if (const auto field = exchange::IdHelperFieldOf(KeyLookup.IdColumn)) {
        TIDHelper& helper = IDHelpers[static_cast<std::size_t>(*field)];
        helper.Mode = 0;
        helper.Value = found;
    }
}

void TImportSet::CollectValues(std::size_t table, ImportOutput& output, const xml::XPathDocument& document,
                               const QString& path) {
    StatementColumns.clear();
    StatementValues.clear();
    m_bound.clear();
    for (const QString& name : LogValues[table])
        WriteLine(output.LogFile, QStringLiteral("[VALUE][") + path + QLatin1Char('/') + name +
                                      QStringLiteral("]:") + EscapeSql(OccurrenceText(document, path, name)));
    const QStringList& columns = Columns[table];
    const QStringList& quotedColumns = m_quotedColumns[table];
    const QStringList& sources = Sources[table];
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString& column = columns[i];
        const QString& quoted = quotedColumns[i];
        const QString& source = sources[i];
        const QChar code = source.isEmpty() ? QChar() : source.front();
        switch (code.unicode()) {
        case '$': {
            const QString text = source.mid(1);
            AddValue(quoted, literal(EscapeSql(text)), {{}, text});
            break;
        }
        case '(':
            AddValue(quoted, source, {source, {}});
            break;
        case '+':
        case '=': {
            // A found id is a value; a generator fragment is the mapping's own SQL.
            const auto field = exchange::IdHelperFieldOf(column);
            const bool next = code == QLatin1Char('+');
            const QString traced = field ? (next ? IDHelperNext(*field) : IDHelperCurrent(*field))
                                         : literal(QStringLiteral("VIOLATE_CONSTRAINT"));
            const TIDHelper* helper = field ? &IDHelpers[static_cast<std::size_t>(*field)] : nullptr;
            if (helper && helper->Mode == 0)
                AddValue(quoted, traced, {{}, helper->Value});
            else if (helper && helper->Mode == 1)
                AddValue(quoted, traced, {traced, {}});
            else
                AddValue(quoted, traced, {{}, QStringLiteral("VIOLATE_CONSTRAINT")});
            break;
        }
        case '?': {
            const QString text = ChildText(document, path, source.mid(1));
            if (text.isEmpty())
                continue;
            AddValue(quoted, literal(EscapeSql(text)), {{}, text});
            break;
        }
        case '#':
            SpecialColumnHook(document, output.SqlFile, output.LogFile, column, source, ElementName, path,
                              StatementValues, StatementColumns);
            // The hook adds nothing so far; whatever it adds is traced, not executed.
            m_bound.resize(static_cast<std::size_t>(StatementValues.size()));
            continue;
        default: {
            const QString text = ChildText(document, path, source);
            AddValue(quoted, literal(EscapeSql(text)), {{}, text});
        }
        }
    }
}

void TImportSet::AddValue(const QString& quotedColumn, const QString& traced, Bound bound) {
    StatementColumns << quotedColumn;
    StatementValues << traced;
    m_bound.push_back(std::move(bound));
}

void TImportSet::WriteStatement(const QString& table, ImportOutput& output) {
    const auto add = [this](QStringView text) {
        StatementText.Append(text::encode(text::Charset::Win1252, text));
    };
    StatementText.Clear();
    ImportStatement statement;
    QStringList fragments;
    const auto bind = [&](const Bound& bound) {
        if (bound.Value) {
            statement.Values << *bound.Value;
            return QStringLiteral("?");
        }
        return bound.Fragment;
    };
    if (!UpdHelper.Tables.contains(table, Qt::CaseInsensitive)) {
        const QString head = QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table) +
                             QStringLiteral(" (") + StatementColumns.join(QLatin1Char(',')) +
                             QStringLiteral(") VALUES (");
        add(head + StatementValues.join(QLatin1Char(',')) + QStringLiteral(");"));
        for (const Bound& bound : m_bound)
            fragments << bind(bound);
        statement.Sql = head + fragments.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        const bool restricted =
            UpdateColumns.Active && UpdateColumns.Table.compare(table, Qt::CaseInsensitive) == 0;
        QStringList assignments;
        for (qsizetype i = 0; i < StatementColumns.size(); ++i) {
            const QString& quoted = StatementColumns[i];
            const QString bare = quoted.mid(1, quoted.size() - 2);
            if (!restricted || UpdateColumns.Columns.contains(bare, Qt::CaseInsensitive)) {
                assignments << quoted + QLatin1Char('=') + StatementValues[i];
                fragments << quoted + QLatin1Char('=') + bind(m_bound[static_cast<std::size_t>(i)]);
            }
        }
        // Without a sub-key value the row to update is unknown: nothing is overwritten.
        if (assignments.isEmpty() || (SubKey.Active && SubKey.Value.isEmpty()))
            return;
        const QString keyColumn = db::quoteIdentifier(UpdHelper.KeyColumn);
        add(QStringLiteral("UPDATE ") + db::quoteIdentifier(table) + QStringLiteral(" SET "));
        add(assignments.join(QLatin1Char(',')));
        add(QStringLiteral(" WHERE ") + keyColumn + QLatin1Char('=') +
            literal(EscapeSql(UpdHelper.KeyValue)));
        statement.Sql = QStringLiteral("UPDATE ") + db::quoteIdentifier(table) + QStringLiteral(" SET ") +
                        fragments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + keyColumn +
                        QStringLiteral("=?");
        statement.Values << UpdHelper.KeyValue;
        if (SubKey.Active) {
            const QString subKeyColumn = db::quoteIdentifier(SubKey.Column);
            add(QStringLiteral(" AND ") + subKeyColumn + QLatin1Char('=') + literal(SubKey.Value));
            statement.Sql += QStringLiteral(" AND ") + subKeyColumn + QStringLiteral("=?");
            statement.Values << m_subKeyValue;
        }
        add(QStringLiteral(";"));
    }
    exchange::WriteWorkLine(output.SqlFile, QByteArrayView(StatementText.AsString()));
    output.Statements.push_back(std::move(statement));
}

void TImportSet::WritePostStatement(std::size_t index, ImportOutput& output) {
    const QString& whole = PostStatements[static_cast<qsizetype>(index)];
    const std::optional<NarrowedPostStatement>& narrowed =
        index < PostNarrowed.size() ? PostNarrowed[index] : std::nullopt;
    const TIDHelper& plant = IDHelpers[static_cast<std::size_t>(TIDHelperField::inAnlID)];
    const bool narrow = narrowed && output.Kept && plant.Mode <= 1 &&
                        (narrowed->When == PostNarrowing::OnceAnyRecordKept
                             ? output.Kept->Any
                             : output.Kept->Any && output.Kept->LastKind == ElementName);
    if (!narrow) {
        WriteLine(output.SqlFile, whole);
        output.Statements.push_back({executedText(whole), {}});
        return;
    }
    // A found plant is a value; a new one is the generator's current value.
    if (plant.Mode == 0) {
        WriteLine(output.SqlFile, narrowed->OwnPlant.arg(literal(EscapeSql(plant.Value))));
        output.Statements.push_back(
            {executedText(narrowed->OwnPlant.arg(QStringLiteral("?"))), {plant.Value}});
    } else {
        const QString statement = narrowed->OwnPlant.arg(plant.CurrentSql);
        WriteLine(output.SqlFile, statement);
        output.Statements.push_back({executedText(statement), {}});
    }
}

void TImportSet::WriteLine(QIODevice& file, const QString& text) {
    exchange::WriteWorkLine(file, QStringView(text));
}

} // namespace k4::exchange
