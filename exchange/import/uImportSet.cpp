#include "uImportSet.h"

#include "exchange/import/uImportSetTools_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/Codec.h"
#include "platform/xml/XPathDocument.h"

#include <QBuffer>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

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

// The check's count query, its key column compared with key (when it has one).
QString countQuery(const TImportPreCheckRecord& check, const QString& key) {
    QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                        .arg(db::quoteIdentifier(check.Table), db::quoteIdentifier(check.Column));
    if (!check.KeySql.isEmpty())
        count += QStringLiteral(" AND %1 = %2").arg(db::quoteIdentifier(check.KeyColumn), key);
    return count;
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

QString SmallestId(const QString& table, const QString& id, const QString& condition) {
    return QStringLiteral("(SELECT MIN(%1) FROM %2 WHERE %3)")
        .arg(db::unindexed(db::quoteIdentifier(id)), db::quoteIdentifier(table), condition);
}

QString KeyLookupId(const TImportUpdateTrigger& lookup) {
    return SmallestId(lookup.Table, lookup.IdColumn,
                      db::quoteIdentifier(lookup.KeyColumn) + QStringLiteral(" = ?"));
}

void TImportSet::AddPreCheck(const QString& xpath, const QString& table, const QString& column,
                             const QString& keyColumn, const QString& keyExpression, unsigned char kind) {
    TImportPreCheckRecord check{xpath, table, column, keyColumn, keyExpression, kind, {}, {}, {}};
    if (!keyColumn.isEmpty() && !keyExpression.isEmpty()) {
        // Every placeholder becomes a parameter holding its element's value.
        qsizetype done = 0;
        auto matches = placeholderPattern().globalMatch(keyExpression);
        while (matches.hasNext()) {
            const auto match = matches.next();
            check.KeySql += keyExpression.mid(done, match.capturedStart() - done) + QLatin1Char('?');
            check.KeyXPaths << match.captured(1);
            done = match.capturedEnd();
        }
        check.KeySql += keyExpression.mid(done);
    }
    check.Count = countQuery(check, check.KeySql);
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

// ---- Drafts -------------------------------------------------------------------------

// What fills a gap between two pieces of a drafted statement: the parts the
// record's key lookup decides, known only when the record's turn comes.
enum class DraftHole : unsigned char {
    None,
    IdNext,         // IDHelperNext of Field
    IdCurrent,      // IDHelperCurrent of Field
    UpdateKey,      // the quoted UpdHelper.KeyColumn
    UpdateKeyValue, // UpdHelper.KeyValue
};

// A piece of a drafted statement: its trace text (Windows-1252; the last piece
// ends the trace line), its executed text and the values of the executed
// text's parameters, then a hole.
struct DraftPiece {
    QByteArray Traced;
    QString Sql;
    QStringList Values;
    DraftHole Hole = DraftHole::None;
    TIDHelperField Field = TIDHelperField::inKundenID;
};
using DraftForm = std::vector<DraftPiece>;

namespace {

// One column of a drafted statement: its value as the trace writes it and as
// the statement runs (a fragment of the mapping, or a parameter's value), or
// an id the record's state decides.
struct DraftValue {
    QString Column; // quoted
    QString Traced;
    QString Fragment;
    std::optional<QString> Value;
    std::optional<TIDHelperField> Id;
    bool Next = false;
};

// Writes a statement in pieces: the trace text and the executed text side by side.
class FormWriter {
public:
    void Both(const QString& text) {
        m_traced += text;
        m_sql += text;
    }
    void Traced(const QString& text) { m_traced += text; }
    void Sql(const QString& text) { m_sql += text; }
    void Parameter(const QString& traced, const QString& value) {
        m_traced += traced;
        m_sql += QLatin1Char('?');
        m_values << value;
    }
    void Value(const DraftValue& value) {
        if (value.Id) {
            Hole(value.Next ? DraftHole::IdNext : DraftHole::IdCurrent, *value.Id);
        } else if (value.Value) {
            Parameter(value.Traced, *value.Value);
        } else {
            m_traced += value.Traced;
            m_sql += value.Fragment;
        }
    }
    void Hole(DraftHole hole, TIDHelperField field = TIDHelperField::inKundenID) {
        m_form.push_back({text::encode(text::Charset::Win1252, m_traced), m_sql, m_values, hole, field});
        m_traced.clear();
        m_sql.clear();
        m_values.clear();
    }
    // The trace text ends its line: the trace takes the pieces as they are.
    DraftForm Finish() {
        m_traced += QStringLiteral("\r\n");
        Hole(DraftHole::None);
        return std::move(m_form);
    }

private:
    QString m_traced;
    QString m_sql;
    QStringList m_values;
    DraftForm m_form;
};

DraftForm insertForm(const QString& table, const std::vector<DraftValue>& values) {
    FormWriter writer;
    QStringList columns;
    for (const DraftValue& value : values)
        columns << value.Column;
    writer.Both(QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table) + QStringLiteral(" (") +
                columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ("));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            writer.Both(QStringLiteral(","));
        writer.Value(values[i]);
    }
    writer.Traced(QStringLiteral(");"));
    writer.Sql(QStringLiteral(")"));
    return writer.Finish();
}

} // namespace

// One step of an occurrence, in the order ImportNode takes them.
struct ImportDraftStep {
    enum Kind : unsigned char {
        Fail,      // Error is thrown here
        KeyLookup, // Text: the key
        SubKey,    // Text: the sub key's value
        LogLines,  // Bytes go to the log as they are
        SqlLines,  // Bytes go to the trace as they are
        Statement, // into Table: Insert, or Update when the key lookup makes it one
        Nested,    // Child is the draft of the Index-th child
        Post,      // the Index-th post statement
    };
    Kind What = Fail;
    std::exception_ptr Error;
    QString Text;
    QByteArray Bytes;
    QString Table;
    DraftForm Insert;
    std::optional<DraftForm> Update; // none when an update writes nothing
    bool UpdateDrafted = false;
    std::vector<DraftValue> Values; // an update not drafted is made from them
    QString SubKeyValue;            // the occurrence's sub key then, unescaped
    std::size_t Index = 0;
    std::unique_ptr<ImportNodeDraft> Child;
};

namespace {

// One pre-check ready to run: its count query and the values it takes.
struct PreparedCheck {
    const TImportPreCheckRecord* Check;
    QString Count; // "SELECT COUNT(*) FROM ... WHERE ..."
    db::Params Params;
};

// A key lookup to ask together with the pre-checks.
struct PendingLookup {
    const TImportUpdateTrigger* Lookup;
    QString Key;
};

// The counts of all checks and the ids of the lookups of an occurrence in one
// statement, one round trip; made when the record is drafted.
struct CombinedChecks {
    QString Sql;
    db::Params Params;
};

// A key expression that several checks of an occurrence compare with, with
// the values of its placeholders.
struct SharedKey {
    QString Sql;
    std::vector<QVariant> Values;
    int Uses = 0;
    bool operator==(const PreparedCheck& check) const {
        const std::vector<QVariant>& values = check.Params.positional();
        return check.Check->KeySql == Sql &&
               std::equal(values.begin() + 1, values.end(), Values.begin(), Values.end());
    }
};

// A key expression that more than one check uses is computed once, as a
// column of a one-row derived table; FIRST keeps the server from copying the
// expression into every check that reads the column. The plant's newest
// maintenance, which three change notes of a maintenance record compare with,
// then reads the plant's maintenances once instead of three times.
CombinedChecks combineChecks(const std::vector<PreparedCheck>& checks,
                             const std::vector<PendingLookup>& lookups) {
    std::vector<SharedKey> keys;
    for (const PreparedCheck& check : checks) {
        if (check.Check->KeySql.isEmpty())
            continue;
        auto key = std::find(keys.begin(), keys.end(), check);
        if (key == keys.end()) {
            const std::vector<QVariant>& values = check.Params.positional();
            key = keys.insert(keys.end(), {check.Check->KeySql, {values.begin() + 1, values.end()}});
        }
        ++key->Uses;
    }
    std::erase_if(keys, [](const SharedKey& key) { return key.Uses < 2; });
    const auto sharedColumn = [](std::size_t i) {
        return QStringLiteral("\"SharedKeys\".\"Key%1\"").arg(i + 1);
    };

    QStringList columns;
    CombinedChecks combined;
    for (const PreparedCheck& check : checks) {
        const std::vector<QVariant>& values = check.Params.positional();
        const auto key = std::find(keys.begin(), keys.end(), check);
        if (key == keys.end()) {
            columns << QLatin1Char('(') + check.Count + QLatin1Char(')');
            for (const QVariant& value : values)
                combined.Params.add(value);
        } else {
            columns << QLatin1Char('(') + countQuery(*check.Check, sharedColumn(key - keys.begin())) +
                           QLatin1Char(')');
            combined.Params.add(values.front());
        }
    }
    for (const PendingLookup& lookup : lookups) {
        columns << KeyLookupId(*lookup.Lookup);
        combined.Params.add(lookup.Key);
    }
    combined.Sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(','));
    if (keys.empty()) {
        combined.Sql += QStringLiteral(" FROM RDB$DATABASE");
        return combined;
    }
    QStringList shared;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        shared << keys[i].Sql + QStringLiteral(" AS \"Key%1\"").arg(i + 1);
        for (const QVariant& value : keys[i].Values)
            combined.Params.add(value);
    }
    combined.Sql += QStringLiteral(" FROM (SELECT FIRST 1 ") + shared.join(QLatin1Char(',')) +
                    QStringLiteral(" FROM RDB$DATABASE) \"SharedKeys\"");
    return combined;
}

} // namespace

// The pre-checks of an occurrence with their values read, and the key
// lookups of the nodes below that go along with them.
struct PreCheckDraft {
    std::vector<PreparedCheck> Checks;
    std::exception_ptr Unreadable; // a value the database must not get, after the checks
    std::vector<const TImportSet*> LookupNodes;
    std::vector<PendingLookup> Lookups;
    std::vector<const TImportSet*> LookupTargets; // beside Lookups
    std::optional<CombinedChecks> Together;       // when there are more than one
    std::optional<db::Dataset> Answer;            // Together's row, read ahead
};

struct ImportDraftOccurrence {
    std::optional<PreCheckDraft> PreChecks;
    std::vector<ImportDraftStep> Steps;
};

// One ImportNode call: the occurrences of the node below its parent path.
struct ImportNodeDraft {
    std::exception_ptr Error; // the occurrences could not be counted
    int Occurrences = 0;
    std::vector<ImportDraftOccurrence> Items;
};

struct ImportDraftContext {
    const xml::XPathDocument& Document;
    QStringList UpdateTables; // every table a key lookup of the tree may update
};

ImportDraft::ImportDraft() = default;
ImportDraft::~ImportDraft() = default;
ImportDraft::ImportDraft(ImportDraft&&) noexcept = default;
ImportDraft& ImportDraft::operator=(ImportDraft&&) noexcept = default;

namespace {

// Unwinds a draft from a step that throws up to the occurrence whose
// pre-checks may refuse the record before that step is reached.
struct DraftEnded {};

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

void appendLine(std::vector<ImportDraftStep>& steps, ImportDraftStep::Kind kind, const QString& line);

} // namespace

QString TImportSet::OccurrenceText(const xml::XPathDocument& document, const QHash<QString, QString>* texts,
                                   const QString& path, const QString& child) const {
    if (!texts || child.contains(QLatin1Char('/')) || child.contains(QLatin1Char('[')))
        return ElementText(document, path + QLatin1Char('/') + child);
    QString text = texts->value(child);
    if (const auto found = text::firstUnrepresentable(text, text::Charset::Win1252))
        throw RecordValueError(text::unstorableCharacterMessage(child, *found));
    return text;
}

QString TImportSet::ChildText(const xml::XPathDocument& document, const QHash<QString, QString>* texts,
                              const QString& path, const QString& child) const {
    QString text = OccurrenceText(document, texts, path, child);
    if (!text.isEmpty() && DateElements.contains(child) && !IsCalendarDate(text))
        throw RecordValueError(QStringLiteral("Das Element \"%1\" enthält kein gültiges Datum (\"%2\").")
                                   .arg(child, text.left(40)));
    return text;
}

int TImportSet::ImportNode(TDatabase& database, ImportOutput& output, const xml::XPathDocument& document,
                           const QString& parentPath) {
    ImportDraft draft = Draft(document, parentPath);
    return Replay(draft, database, output);
}

ImportDraft TImportSet::Draft(const xml::XPathDocument& document, const QString& parentPath) const {
    ImportDraftContext context{document, {}};
    CollectUpdateTables(context.UpdateTables);
    ImportDraft draft;
    draft.m_root = std::make_unique<ImportNodeDraft>();
    try {
        DraftNode(context, parentPath, *draft.m_root);
    } catch (const DraftEnded&) {
        // The draft ends where the failing step stands.
    }
    return draft;
}

void TImportSet::DraftNode(ImportDraftContext& context, const QString& parentPath,
                           ImportNodeDraft& draft) const {
    const QString path = parentPath + QLatin1Char('/') + ElementName;
    try {
        draft.Occurrences = context.Document.count(path);
    } catch (...) {
        draft.Error = std::current_exception();
        throw DraftEnded{};
    }
    for (int k = 1; k <= draft.Occurrences; ++k) {
        ImportDraftOccurrence& item = draft.Items.emplace_back();
        const QString occurrence = path + QLatin1Char('[') + QString::number(k) + QLatin1Char(']');
        try {
            DraftOccurrenceSteps(context, occurrence, item);
        } catch (const DraftEnded&) {
            // A refusing pre-check may end this node before the failing step;
            // then its parent goes on with what follows.
            if (!item.PreChecks)
                throw;
            return;
        }
    }
}

void TImportSet::DraftOccurrenceSteps(ImportDraftContext& context, const QString& occurrence,
                                      ImportDraftOccurrence& item) const {
    const xml::XPathDocument& document = context.Document;
    std::vector<ImportDraftStep>& steps = item.Steps;
    try {
        if (!PreChecks.empty()) {
            // The values are read in order; one the database must not get ends
            // the reading, and the checks before it still run, as they would one by one.
            PreCheckDraft checks;
            RecordTexts texts(document);
            try {
                for (const TImportPreCheckRecord& check : PreChecks) {
                    if (check.Kind > 1)
                        continue;
                    const QString value = texts(check.XPath);
                    if (!value.isEmpty())
                        checks.Checks.push_back(prepareCheck(check, value, texts));
                }
            } catch (const RecordValueError&) {
                checks.Unreadable = std::current_exception();
            }
            // The key lookups of the record's nodes ride along: nothing is
            // written before they run. A key they cannot read is left to its
            // node, which refuses the record as before.
            CollectKeyLookups(checks.LookupNodes);
            if (!checks.Unreadable) {
                for (const TImportSet* node : checks.LookupNodes) {
                    try {
                        const QString key = texts(node->KeyLookup.KeyXPath);
                        if (!key.isEmpty()) {
                            checks.Lookups.push_back({&node->KeyLookup, key});
                            checks.LookupTargets.push_back(node);
                        }
                    } catch (const RecordValueError&) {
                    }
                }
            }
            if (checks.Checks.size() + checks.Lookups.size() > 1)
                checks.Together = combineChecks(checks.Checks, checks.Lookups);
            item.PreChecks = std::move(checks);
        }
        for (const OccurrenceCheck& check : OccurrenceChecks)
            check(document, occurrence);
        if (KeyLookup.Active) {
            ImportDraftStep step;
            step.What = ImportDraftStep::KeyLookup;
            step.Text = exchange::ElementText(document, KeyLookup.KeyXPath);
            steps.push_back(std::move(step));
        }
        // The values below come from the occurrence's own child elements, read in one pass.
        const std::optional<QHash<QString, QString>> texts = document.childTexts(occurrence);
        const QHash<QString, QString>* own = texts ? &*texts : nullptr;
        QString subKey;
        if (SubKey.Active) {
            ImportDraftStep step;
            step.What = ImportDraftStep::SubKey;
            subKey = OccurrenceText(document, own, occurrence, SubKey.Column);
            step.Text = subKey;
            steps.push_back(std::move(step));
        }
        for (std::size_t table = 0; table < static_cast<std::size_t>(TargetTables.size()); ++table)
            DraftTable(context, table, occurrence, own, subKey, steps);
        for (std::size_t i = 0; i < Children.size(); ++i) {
            ImportDraftStep& step = steps.emplace_back();
            step.What = ImportDraftStep::Nested;
            step.Index = i;
            step.Child = std::make_unique<ImportNodeDraft>();
            Children[i]->DraftNode(context, occurrence, *step.Child);
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(PostStatements.size()); ++i) {
            ImportDraftStep& step = steps.emplace_back();
            step.What = ImportDraftStep::Post;
            step.Index = i;
        }
    } catch (const DraftEnded&) {
        throw;
    } catch (...) {
        ImportDraftStep& step = steps.emplace_back();
        step.What = ImportDraftStep::Fail;
        step.Error = std::current_exception();
        throw DraftEnded{};
    }
}

namespace {

void appendLine(std::vector<ImportDraftStep>& steps, ImportDraftStep::Kind kind, const QString& line) {
    if (steps.empty() || steps.back().What != kind)
        steps.emplace_back().What = kind;
    steps.back().Bytes += text::encode(text::Charset::Win1252, line) + "\r\n";
}

// The update of a row the key lookup found: the columns it may set, the key
// and the sub key; none when it would set nothing or the sub key is empty.
std::optional<DraftForm> updateForm(const TImportSet& node, const QString& table,
                                    const std::vector<DraftValue>& values, const QString& subKey) {
    const bool restricted =
        node.UpdateColumns.Active && node.UpdateColumns.Table.compare(table, Qt::CaseInsensitive) == 0;
    FormWriter writer;
    writer.Both(QStringLiteral("UPDATE ") + db::quoteIdentifier(table) + QStringLiteral(" SET "));
    bool any = false;
    for (const DraftValue& value : values) {
        const QString bare = value.Column.mid(1, value.Column.size() - 2);
        if (restricted && !node.UpdateColumns.Columns.contains(bare, Qt::CaseInsensitive))
            continue;
        writer.Both((any ? QStringLiteral(",") : QString()) + value.Column + QLatin1Char('='));
        writer.Value(value);
        any = true;
    }
    // Without a sub-key value the row to update is unknown: nothing is overwritten.
    if (!any || (node.SubKey.Active && subKey.isEmpty()))
        return std::nullopt;
    writer.Both(QStringLiteral(" WHERE "));
    writer.Hole(DraftHole::UpdateKey);
    writer.Both(QStringLiteral("="));
    writer.Hole(DraftHole::UpdateKeyValue);
    if (node.SubKey.Active) {
        const QString subKeyColumn =
            QStringLiteral(" AND ") + db::quoteIdentifier(node.SubKey.Column) + QLatin1Char('=');
        writer.Both(subKeyColumn);
        writer.Parameter(literal(EscapeSql(subKey)), subKey);
    }
    writer.Traced(QStringLiteral(";"));
    return writer.Finish();
}

} // namespace

void TImportSet::DraftTable(ImportDraftContext& context, std::size_t table, const QString& path,
                            const QHash<QString, QString>* texts, const QString& subKey,
                            std::vector<ImportDraftStep>& steps) const {
    const xml::XPathDocument& document = context.Document;
    for (const QString& name : LogValues[table])
        appendLine(steps, ImportDraftStep::LogLines,
                   QStringLiteral("[VALUE][") + path + QLatin1Char('/') + name + QStringLiteral("]:") +
                       EscapeSql(OccurrenceText(document, texts, path, name)));
    std::vector<DraftValue> values;
    const QStringList& columns = Columns[table];
    const QStringList& quotedColumns = m_quotedColumns[table];
    const QStringList& sources = Sources[table];
    const auto add = [&](const QString& quoted, const QString& text) {
        values.push_back({quoted, literal(EscapeSql(text)), {}, text, std::nullopt, false});
    };
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString& column = columns[i];
        const QString& quoted = quotedColumns[i];
        const QString& source = sources[i];
        const QChar code = source.isEmpty() ? QChar() : source.front();
        switch (code.unicode()) {
        case '$':
            add(quoted, source.mid(1));
            break;
        case '(':
            values.push_back({quoted, source, source, std::nullopt, std::nullopt, false});
            break;
        case '+':
        case '=': {
            // A found id is a value; a generator fragment is the mapping's own SQL.
            const auto field = exchange::IdHelperFieldOf(column);
            if (field)
                values.push_back({quoted, {}, {}, std::nullopt, *field, code == QLatin1Char('+')});
            else
                add(quoted, QStringLiteral("VIOLATE_CONSTRAINT"));
            break;
        }
        case '?': {
            const QString text = ChildText(document, texts, path, source.mid(1));
            if (!text.isEmpty())
                add(quoted, text);
            break;
        }
        case '#': {
            // The hook adds nothing so far; whatever it adds is traced, not executed.
            QByteArray sqlBytes;
            QByteArray logBytes;
            QBuffer sqlFile(&sqlBytes);
            QBuffer logFile(&logBytes);
            sqlFile.open(QIODevice::WriteOnly);
            logFile.open(QIODevice::WriteOnly);
            QStringList hookValues;
            QStringList hookColumns;
            SpecialColumnHook(document, sqlFile, logFile, column, source, ElementName, path, hookValues,
                              hookColumns);
            for (const auto& [kind, bytes] : {std::pair{ImportDraftStep::SqlLines, sqlBytes},
                                              std::pair{ImportDraftStep::LogLines, logBytes}}) {
                if (bytes.isEmpty())
                    continue;
                ImportDraftStep& step = steps.emplace_back();
                step.What = kind;
                step.Bytes = bytes;
            }
            for (qsizetype k = 0; k < hookValues.size(); ++k)
                values.push_back({k < hookColumns.size() ? hookColumns[k] : QString(),
                                  hookValues[k],
                                  {},
                                  std::nullopt,
                                  std::nullopt,
                                  false});
            break;
        }
        default:
            add(quoted, ChildText(document, texts, path, source));
        }
    }
    if (TargetTables[static_cast<qsizetype>(table)].isEmpty())
        return;
    const QString& target = TargetTables[static_cast<qsizetype>(table)];
    ImportDraftStep step;
    step.What = ImportDraftStep::Statement;
    step.Table = target;
    step.Insert = insertForm(target, values);
    step.SubKeyValue = subKey;
    if (context.UpdateTables.contains(target, Qt::CaseInsensitive)) {
        step.Update = updateForm(*this, target, values, step.SubKeyValue);
        step.UpdateDrafted = true;
    } else {
        step.Values = std::move(values);
    }
    steps.push_back(std::move(step));
}

// ---- Replay ---------------------------------------------------------------------------

namespace {

// Runs the checks and lookups of an occurrence together (CombinedChecks):
// false when the database refused it (a value it cannot compare, a value too
// long for its column), so the checks and lookups then run one by one and
// fail or find nothing each as they do alone. On true, the row is in
// database.DataSet: the counts first, then the ids.
bool selectTogether(TDatabase& database, const CombinedChecks& combined) {
    try {
        database.OpenQuery(combined.Sql, combined.Params);
    } catch (const db::DbError& error) {
        if (error.isConnectionLost())
            throw;
        database.DataSet = {};
        return false;
    }
    return true;
}

// Characters a hole of a drafted form mostly fills in: an id, a key or a column.
constexpr qsizetype kHoleRoom = 32;

// The trace line and the statement of a drafted form, its holes filled from
// the record's state as it stands. The trace takes the pieces as they are
// (the form's last piece ends the line), so only the statement is put together.
// The statement takes the form's texts and values over instead of copying
// them: they were made on a drafting thread, and counting references to them
// here would fetch every one of them into this thread's cache.
void writeForm(DraftForm& form, ImportOutput& output) {
    if (form.size() == 1) {
        DraftPiece& piece = form.front();
        exchange::WriteWorkBytes(output.SqlFile, QByteArrayView(piece.Traced));
        output.Statements.push_back({std::move(piece.Sql), std::move(piece.Values)});
        return;
    }
    ImportStatement statement;
    // Room for the pieces and what their holes add, so the text grows without copying.
    qsizetype sqlSize = 0;
    qsizetype valueCount = 0;
    for (const DraftPiece& piece : form) {
        sqlSize += piece.Sql.size() + kHoleRoom;
        valueCount += piece.Values.size() + 1;
    }
    statement.Sql.reserve(sqlSize);
    statement.Values.reserve(valueCount);
    const auto fill = [&](const QString& tracedText, const QString& sql) {
        exchange::WriteWorkBytes(output.SqlFile, text::encode(text::Charset::Win1252, tracedText));
        statement.Sql += sql;
    };
    for (DraftPiece& piece : form) {
        exchange::WriteWorkBytes(output.SqlFile, QByteArrayView(piece.Traced));
        statement.Sql += piece.Sql;
        statement.Values.append(std::move(piece.Values));
        switch (piece.Hole) {
        case DraftHole::None:
            break;
        case DraftHole::IdNext:
        case DraftHole::IdCurrent: {
            // A found id is a value; a generator fragment is the mapping's own SQL.
            const TIDHelper& helper = IDHelpers[static_cast<std::size_t>(piece.Field)];
            const QString text =
                piece.Hole == DraftHole::IdNext ? IDHelperNext(piece.Field) : IDHelperCurrent(piece.Field);
            if (helper.Mode == 1) {
                fill(text, text);
            } else {
                fill(text, QStringLiteral("?"));
                statement.Values << (helper.Mode == 0 ? helper.Value : QStringLiteral("VIOLATE_CONSTRAINT"));
            }
            break;
        }
        case DraftHole::UpdateKey: {
            const QString keyColumn = db::quoteIdentifier(UpdHelper.KeyColumn);
            fill(keyColumn, keyColumn);
            break;
        }
        case DraftHole::UpdateKeyValue:
            fill(literal(EscapeSql(UpdHelper.KeyValue)), QStringLiteral("?"));
            statement.Values << UpdHelper.KeyValue;
            break;
        }
    }
    output.Statements.push_back(std::move(statement));
}

} // namespace

void TImportSet::CollectKeyLookups(std::vector<const TImportSet*>& nodes) const {
    if (KeyLookup.Active)
        nodes.push_back(this);
    for (const auto& child : Children)
        child->CollectKeyLookups(nodes);
}

void TImportSet::CollectUpdateTables(QStringList& tables) const {
    if (KeyLookup.Active)
        tables += KeyLookup.UpdateTables;
    for (const auto& child : Children)
        child->CollectUpdateTables(tables);
}

int TImportSet::Replay(ImportDraft& draft, TDatabase& database, ImportOutput& output) {
    if (!draft.m_root)
        throw std::logic_error("TImportSet::Replay without a draft");
    return ReplayNode(*draft.m_root, database, output);
}

int TImportSet::ReplayNode(ImportNodeDraft& draft, TDatabase& database, ImportOutput& output) {
    if (draft.Error)
        std::rethrow_exception(draft.Error);
    if (draft.Occurrences == 0)
        return 1;
    for (ImportDraftOccurrence& item : draft.Items) {
        if (item.PreChecks && RunPreChecks(item, database, output.LogFile) == 2)
            return 2;
        for (ImportDraftStep& step : item.Steps) {
            switch (step.What) {
            case ImportDraftStep::Fail:
                std::rethrow_exception(step.Error);
            case ImportDraftStep::KeyLookup:
                RunKeyLookup(database, step.Text);
                break;
            case ImportDraftStep::SubKey:
                SubKey.Value = EscapeSql(step.Text);
                break;
            case ImportDraftStep::LogLines:
                exchange::WriteWorkBytes(output.LogFile, step.Bytes);
                break;
            case ImportDraftStep::SqlLines:
                exchange::WriteWorkBytes(output.SqlFile, step.Bytes);
                break;
            case ImportDraftStep::Statement:
                if (!UpdHelper.Tables.contains(step.Table, Qt::CaseInsensitive))
                    writeForm(step.Insert, output);
                else if (!step.UpdateDrafted) {
                    if (auto form = updateForm(*this, step.Table, step.Values, step.SubKeyValue))
                        writeForm(*form, output);
                } else if (step.Update)
                    writeForm(*step.Update, output);
                break;
            case ImportDraftStep::Nested:
                Children[step.Index]->ReplayNode(*step.Child, database, output);
                break;
            case ImportDraftStep::Post:
                WritePostStatement(step.Index, output);
                break;
            }
        }
    }
    return 0;
}

namespace {

// The pre-checks a replay of `root` runs before anything else: those of its
// first occurrence, when the draft has them.
PreCheckDraft* firstPreChecks(ImportNodeDraft* root) {
    if (!root || root->Error || root->Items.empty())
        return nullptr;
    std::optional<PreCheckDraft>& checks = root->Items.front().PreChecks;
    return checks ? &*checks : nullptr;
}

} // namespace

bool TImportSet::ReadChecksAhead(ImportDraft& draft, TDatabase& database) const {
    ImportNodeDraft* root = draft.m_root.get();
    if (root && !root->Error && root->Occurrences == 0)
        return false;
    PreCheckDraft* checks = firstPreChecks(root);
    if (checks && checks->Together && selectTogether(database, *checks->Together))
        checks->Answer = std::exchange(database.DataSet, {});
    return true;
}

void TImportSet::ForgetChecksAhead(ImportDraft& draft) {
    if (PreCheckDraft* checks = firstPreChecks(draft.m_root.get()))
        checks->Answer.reset();
}

int TImportSet::RunPreChecks(ImportDraftOccurrence& item, TDatabase& database, QIODevice& logFile) {
    PreCheckDraft& draft = *item.PreChecks;
    for (const TImportSet* node : draft.LookupNodes)
        node->m_lookupAhead.reset();
    const std::vector<PreparedCheck>& checks = draft.Checks;
    const std::vector<PendingLookup>& lookups = draft.Lookups;
    const bool readAhead = draft.Answer.has_value();
    if (readAhead)
        database.DataSet = *std::exchange(draft.Answer, std::nullopt);
    const bool together = readAhead || (draft.Together && selectTogether(database, *draft.Together));
    if (together)
        for (std::size_t i = 0; i < lookups.size(); ++i)
            draft.LookupTargets[i]->m_lookupAhead = LookupAhead{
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
    if (draft.Unreadable)
        std::rethrow_exception(draft.Unreadable);
    return 0;
}

void TImportSet::RunKeyLookup(TDatabase& database, const QString& key) {
    if (key.isEmpty())
        return;
    QString found;
    if (m_lookupAhead && m_lookupAhead->Key == key) {
        found = m_lookupAhead->Found;
    } else {
        if (!selectsRow(database,
                        QStringLiteral("SELECT ") + KeyLookupId(KeyLookup) +
                            QStringLiteral(" FROM RDB$DATABASE"),
                        {key}))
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
