#pragma once

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace k4::xml {
class XPathDocument;
}

namespace k4::exchange {

class TDatabase;
class TImportSet;
struct ImportNodeDraft;
struct ImportDraftContext;
struct ImportDraftOccurrence;
struct ImportDraftStep;

// What one mapping root makes of one record before any database is asked:
// every element value read, checked and escaped, every statement written but
// for the parts a key lookup decides, in the order ImportNode writes them.
// Made from the record's document alone (TImportSet::Draft), so records can
// be drafted ahead, on other threads, while earlier records still run; the
// pre-checks, key lookups and id values follow when the record's turn comes
// (TImportSet::Replay).
class ImportDraft {
public:
    ImportDraft();
    ~ImportDraft();
    ImportDraft(ImportDraft&&) noexcept;
    ImportDraft& operator=(ImportDraft&&) noexcept;

private:
    friend class TImportSet;
    std::unique_ptr<ImportNodeDraft> m_root;
};

// One statement of a record as it is executed: its text, in which every value
// taken from the record (or from a key lookup) is a "?" parameter, and those
// values in order. Only table and column names of the mapping, its literal
// expressions and the id fragments stand in the text itself.
struct ImportStatement {
    QString Sql;
    QStringList Values;
};

// The records an import has kept so far (their statements ran and stayed):
// what a post statement over a whole table can still find outside the plants
// of the records after them.
struct KeptRecords {
    bool Any = false;
    QString LastKind; // root element of the record kept last
};

// Where ImportNode writes: the statement trace, the log and the statements;
// Kept, when given, lets post statements narrow themselves to the record's plant.
struct ImportOutput {
    QIODevice& SqlFile;
    QIODevice& LogFile;
    std::vector<ImportStatement>& Statements;
    const KeptRecords* Kept = nullptr;
};

// When a post statement over a whole table may run over the record's own
// plant alone: its result is the same then, since every other row it could
// change was changed by the same statement of a record kept earlier.
enum class PostNarrowing {
    OnceAnyRecordKept,    // only the records' own plants can lack what it adds
    WhileOwnKindKeptLast, // the record kept last was of this root's kind
};

// The plant-only form of a post statement: its text with "%1" for the plant's
// id (a parameter or the plant generator's current value), and when it applies.
struct NarrowedPostStatement {
    QString OwnPlant;
    PostNarrowing When = PostNarrowing::OnceAnyRecordKept;
};

// One record found in a transfer list by the record splitter.
struct TImportSetRecord {
    QString ElementName;
    QString Version; // of the first Version element; empty when none or not supported
    bool Accepted = false;
    bool MustValidate = false;
    QString SplitFile; // empty when the record's name is not supported
    QString Reason;    // why a supported record is not accepted beyond its version, in German
};

// A check that runs before an occurrence's statements: it counts the rows of
// Table whose Column equals the element at XPath (and whose KeyColumn equals
// KeyExpression, in which every "[absolute XPath]" stands for that element's
// value). Kind 0 refuses the record when a row matches; kind 1 writes a
// change note.
struct TImportPreCheckRecord {
    QString XPath;
    QString Table;
    QString Column;
    QString KeyColumn;
    QString KeyExpression;
    unsigned char Kind = 0;
    // Made from the fields above once, by AddPreCheck: the count query, with
    // "?" for the element's value and for every placeholder, the key
    // expression in it (empty without a key) and the XPaths of the
    // placeholders in order.
    QString Count;
    QString KeySql;
    QStringList KeyXPaths;
};

// The lookup that turns the record's statements for UpdateTables into updates
// of the rows whose IdColumn is the id found for the key element.
struct TImportUpdateTrigger {
    QString Table;
    QString KeyColumn;
    QString KeyXPath;
    QStringList UpdateTables;
    QString IdColumn;
    QString FoundId = QStringLiteral("NOT_SET");
    bool Active = false;
};

// The smallest value of the id column `id` among the rows of `table` that
// `condition` finds, as an expression (NULL when it finds none): the oldest
// such row, the one the key lookups and the mappings' key expressions take
// where several rows carry a key. The id is taken as an expression no index
// serves (db::unindexed), so every lookup costs the same however many rows
// the table holds.
QString SmallestId(const QString& table, const QString& id, const QString& condition);

// The id a key lookup finds for the key in the next parameter (SmallestId).
QString KeyLookupId(const TImportUpdateTrigger& lookup);

// The further condition of an update: the row whose Column equals the
// occurrence's element of that name.
struct TImportUpdateTriggerAuxField {
    QString Column;
    QString Value = QStringLiteral("NOT_SET");
    bool Active = false;
};

// The columns an update of Table may set; an empty list sets none, so no
// update of Table is written.
struct TImportUpdateTriggerFieldRestriction {
    QString Table;
    QStringList Columns;
    bool Active = false;
};

// One node of a declarative mapping from a record's element tree to
// statements: which tables one occurrence of ElementName feeds, which column
// takes which value, which checks run first and which statements follow.
//
// Sources (first character): "$" literal text, "(" an SQL expression as it
// stands, "+" the next and "=" the current id of the column's id kind, "?" an
// optional child element (the column is left out when it is empty), "#" the
// special-column hook, anything else a child element (also when empty).
class TImportSet {
public:
    TImportSet();
    explicit TImportSet(const QString& elementName);
    virtual ~TImportSet();
    TImportSet(const TImportSet&) = delete;
    TImportSet& operator=(const TImportSet&) = delete;

    void AddTable(const QString& table);
    // AddColumn and AddSource come in pairs, column first, for the last table.
    // "+" and "=" are taken only for the id columns of TIDHelperField.
    void AddColumn(const QString& column);
    void AddSource(const QString& source);
    void AddLogValue(const QString& childElement);
    void AddPreCheck(const QString& xpath, const QString& table, const QString& column,
                     const QString& keyColumn, const QString& keyExpression, unsigned char kind);
    void AddPostSQL(const QString& statement);
    // A post statement over a whole table that may be narrowed to the record's plant.
    void AddPostSQL(const QString& statement, const NarrowedPostStatement& narrowed);
    void SetKeyLookup(const QString& table, const QString& keyColumn, const QString& keyXPath,
                      const QString& updateTables, const QString& idColumn);
    void SetSubKey(const QString& column);
    void SetUpdateColumns(const QString& table, const QString& columns);
    // Appends a child node and returns it.
    TImportSet& AddChild(const QString& elementName);
    // A child element that holds a date: a value that is no calendar date
    // (dd.mm.yyyy) refuses the record (RecordValueError).
    void AddDateElement(const QString& childElement);
    // A check of every occurrence, before its statements are built; it refuses
    // the record by throwing RecordValueError.
    using OccurrenceCheck = std::function<void(const k4::xml::XPathDocument&, const QString& occurrencePath)>;
    void AddOccurrenceCheck(OccurrenceCheck check);

    // Walks every occurrence of ElementName below parentPath: checks, key
    // lookup, one statement per target table, notes into output.LogFile, the
    // children, the post statements. 0 when an occurrence was processed, 1 when
    // the element does not occur, 2 when a refusing check matched (nothing of
    // that occurrence is written). Database errors, work-file errors and
    // values the database must not get (RecordValueError) are thrown.
    //
    // Each statement goes to output.Statements with its values as parameters,
    // and as a trace line to output.SqlFile with its values as escaped
    // literals (EscapeSql).
    int ImportNode(TDatabase& database, ImportOutput& output, const k4::xml::XPathDocument& document,
                   const QString& parentPath);
    // ImportNode in two halves: Draft reads the document alone and touches
    // nothing but its result, so several records can be drafted at once on
    // other threads; Replay then runs the checks and key lookups on the
    // database and writes into output what ImportNode would write, on the
    // thread that builds the records in order (it keeps the per-record state).
    // Replay hands the draft's statement texts and values over to
    // output.Statements: a draft is replayed once.
    ImportDraft Draft(const k4::xml::XPathDocument& document, const QString& parentPath) const;
    int Replay(ImportDraft& draft, TDatabase& database, ImportOutput& output);
    // The pre-checks a record's Replay runs first, read ahead into its draft
    // when nothing else can come between: right after the record before was
    // executed. Replay then takes their answer instead of asking again. false
    // when the draft has no occurrence of this root (Replay does nothing, so
    // the next root's checks come first); the answer is left out when the
    // checks cannot be read together (Replay asks them one by one).
    bool ReadChecksAhead(ImportDraft& draft, TDatabase& database) const;
    // Drops what ReadChecksAhead read: something may have changed since.
    static void ForgetChecksAhead(ImportDraft& draft);

    QString ElementName;
    QString Version;
    bool MustValidate = false;
    QStringList PostStatements;
    // Beside PostStatements: the plant-only form of each, when it has one.
    std::vector<std::optional<NarrowedPostStatement>> PostNarrowed;
    QStringList TargetTables;
    std::vector<QStringList> Sources;
    std::vector<QStringList> Columns;
    std::vector<QStringList> LogValues;
    std::vector<TImportPreCheckRecord> PreChecks;
    TImportUpdateTrigger KeyLookup;
    TImportUpdateTriggerAuxField SubKey;
    TImportUpdateTriggerFieldRestriction UpdateColumns;
    std::vector<std::unique_ptr<TImportSet>> Children;
    QStringList DateElements;
    std::vector<OccurrenceCheck> OccurrenceChecks;

private:
    // A key lookup of this node asked ahead with the pre-checks of its record
    // (nothing is written between the two): the key and the id found, empty
    // when none.
    struct LookupAhead {
        QString Key;
        QString Found;
    };
    // This node and the nodes below it whose key lookup is active.
    void CollectKeyLookups(std::vector<const TImportSet*>& nodes) const;
    void CollectUpdateTables(QStringList& tables) const;

    void DraftNode(ImportDraftContext& context, const QString& parentPath, ImportNodeDraft& draft) const;
    void DraftOccurrenceSteps(ImportDraftContext& context, const QString& occurrence,
                              ImportDraftOccurrence& item) const;
    void DraftTable(ImportDraftContext& context, std::size_t table, const QString& path,
                    const QHash<QString, QString>* texts, const QString& subKey,
                    std::vector<ImportDraftStep>& steps) const;
    int ReplayNode(ImportNodeDraft& draft, TDatabase& database, ImportOutput& output);

    // 2 when a refusing check matched, 0 otherwise.
    int RunPreChecks(ImportDraftOccurrence& item, TDatabase& database, QIODevice& logFile);
    void RunKeyLookup(TDatabase& database, const QString& key);
    // The child element's text, refused when it must be a date and is none.
    QString ChildText(const k4::xml::XPathDocument& document, const QHash<QString, QString>* texts,
                      const QString& path, const QString& child) const;
    // The text of a child element of the occurrence at path, as ElementText
    // gives it; texts: its child elements' texts, read in one pass.
    QString OccurrenceText(const k4::xml::XPathDocument& document, const QHash<QString, QString>* texts,
                           const QString& path, const QString& child) const;
    void WritePostStatement(std::size_t index, ImportOutput& output);
    void WriteLine(QIODevice& file, const QString& text);

    std::vector<QStringList> m_quotedColumns; // Columns as the statements name them
    // Set by the pre-checks of the record in hand, for its key lookups.
    mutable std::optional<LookupAhead> m_lookupAhead;
};

} // namespace k4::exchange
