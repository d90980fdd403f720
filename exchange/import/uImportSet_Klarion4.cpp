#include "uImportSet_Klarion4.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/TransferRecords.h"
#include "platform/xml/XPathDocument.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace k4::exchange {

namespace {

using Kind = TransferRecordKind;

struct Column {
    const char* name;
    const char* source;
};

// What the mapping does to one element of a group instead of taking it as it is.
struct ElementChange {
    enum Action { Replace, InsertAfter, Drop };
    const char* element;
    Action action;
    Column column; // Replace, InsertAfter
};

// One group of a record as the mapping writes it: the columns before and after
// the group's own elements (each element into its same-named column), the
// changes to those elements, the values logged and the statement run after
// every occurrence.
struct GroupMapping {
    const char* group;
    std::vector<Column> leading;
    std::vector<Column> trailing = {};
    // Maintenance records: the plant table's columns that a plant found by its
    // permit number takes ("" none); nullptr for a table that is always
    // inserted into.
    const char* updateOnly = nullptr;
    std::vector<const char*> logged = {};
    std::vector<ElementChange> changes = {};
    QString postStatement = {};
};

const Column kCustomer{"KundenID", "$-1"};
const Column kPlant{"AnlID", "="};
const Column kNextMaintenance{"WrtID", "+"};
const Column kMaintenance{"WrtID", "="};
const Column kImported{"LastImport", "$now"};

// "Groesse_VK1+Groesse_VK2+..." and the like: one text per compartment 1 to 4.
QString perCompartment(const QString& pattern, const QString& separator) {
    QStringList parts;
    for (int k = 1; k <= 4; ++k)
        parts << pattern.arg(k);
    return parts.join(separator);
}

// Every plant without a row in the table gets one holding only its id; the
// narrowed form looks at the plant "%1" alone.
QString missingPlantRows(const char* table, const QString& plantCondition = {}) {
    return QStringLiteral("INSERT INTO \"%1\" (\"AnlID\") SELECT a.\"AnlID\" FROM \"tblanl\" a WHERE ")
               .arg(QLatin1String(table)) +
           plantCondition +
           QStringLiteral("NOT EXISTS (SELECT 1 FROM \"%1\" x WHERE x.\"AnlID\"=a.\"AnlID\");")
               .arg(QLatin1String(table));
}

// The condition of the narrowed forms: the record's own plant, "%1" its id.
const QString kOwnPlant = QStringLiteral("a.\"AnlID\"=%1 AND ");

// A plant whose maintenance contract is not set yet: none when it maintains
// itself, 2 without a contract date, 1 with one.
QString maintenanceContractRule(const QString& plantCondition = {}) {
    return QStringLiteral(
               "UPDATE \"tblanl\" a SET \"Wartungsvertrag\"=CASE WHEN EXISTS (SELECT 1 FROM "
               "\"tblanl_erlaubnis\" e WHERE e.\"AnlID\"=a.\"AnlID\" AND e.\"Eigenwartung\"=1) THEN 0 WHEN "
               "a.\"DatumWartungsvertrag\"='01.01.2000' THEN 2 ELSE 1 END WHERE ") +
           plantCondition + QStringLiteral("a.\"Wartungsvertrag\"=-1;");
}

// A chamber whose size is marked -1 gets the sum of its compartments.
QString chamberSizeRule(const QString& plantCondition = {}) {
    return QStringLiteral("UPDATE \"tblanl_vk\" a SET \"Groesse_VK\"=") +
           perCompartment(QStringLiteral("COALESCE(a.\"Groesse_VK%1\",0)"), QStringLiteral("+")) +
           QStringLiteral(" WHERE ") + plantCondition + QStringLiteral("a.\"Groesse_VK\"=-1;");
}

// The removal request of the chamber row just written (the current
// chamber-maintenance id), when it asks for one: at once (today as d.m.yyyy)
// or in a quarter ("01." + its first month + "." + the year), with the
// plant chamber's compartment sizes of the compartments it names.
QString removalRequest() {
    const QString compartment =
        QStringLiteral("IIF(w.\"FaekalSchlAbfErf_K%1\"=1,COALESCE(a.\"Groesse_VK%1\",0),0)");
    return QStringLiteral(
               "INSERT INTO \"tblanl_vk_faekal\" (\"AnlVKFaekalID\",\"AnlVKID\",\"SollTermin\",%1,"
               "\"Gesamtmenge\",\"Abgefahren\",\"Status\",\"AbfuhrBestellt\",\"AbfuhrErfolgt\","
               "\"GebuehrenbVersendet\",\"GebuehrenbEingegangen\",\"Comment\",\"LastUpdate\") "
               "SELECT FIRST 1 GEN_ID(\"Gen_tblanl_vk_faekal\",1),a.\"AnlVKID\","
               "CASE WHEN w.\"FaekalSchlAbfErf_sofort\"=1 THEN EXTRACT(DAY FROM CURRENT_DATE)||'.'||"
               "EXTRACT(MONTH FROM CURRENT_DATE)||'.'||EXTRACT(YEAR FROM CURRENT_DATE) ELSE '01.'||"
               "(3*w.\"FaekalSchlAbfErf_TermQuartal\"-2)||'.'||w.\"FaekalSchlAbfErf_TermJahr\" END,"
               "%2,%3,0,0,'01.01.2000','01.01.2000','01.01.2000','01.01.2000','',CURRENT_TIMESTAMP "
               "FROM \"tblwrt_vk\" w JOIN \"tblanl_vk\" a ON a.\"AnlID\"=w.\"AnlID\" AND "
               "a.\"VKNummer\"=w.\"VKNummer\" WHERE w.\"WrtVKID\"=GEN_ID(\"Gen_tblwrt_vk\",0) AND "
               "(w.\"FaekalSchlAbfErf_sofort\"=1 OR w.\"FaekalSchlAbfErf_Termin\"=1) ORDER BY a.\"AnlVKID\";")
        .arg(perCompartment(QStringLiteral("\"Kammer%1\""), QStringLiteral(",")),
             perCompartment(compartment, QStringLiteral(",")),
             perCompartment(compartment, QStringLiteral("+")));
}

// A removal request in a quarter names a quarter 1 to 4 of a plausible year:
// anything else would build a due date no reader understands.
void checkRemovalTerm(const xml::XPathDocument& document, const QString& occurrence) {
    const auto text = [&](const char* element) {
        return ElementText(document, occurrence + QLatin1Char('/') + QLatin1String(element)).trimmed();
    };
    if (text("FaekalSchlAbfErf_Termin") != QLatin1String("1") ||
        text("FaekalSchlAbfErf_sofort") == QLatin1String("1"))
        return;
    const struct {
        const char* element;
        int lowest;
        int highest;
    } bounds[] = {{"FaekalSchlAbfErf_TermQuartal", 1, 4}, {"FaekalSchlAbfErf_TermJahr", 1990, 2100}};
    for (const auto& bound : bounds) {
        bool number = false;
        const QString value = text(bound.element);
        const int n = value.toInt(&number);
        if (!number || n < bound.lowest || n > bound.highest)
            throw RecordValueError(
                QStringLiteral("Das Element \"%1\" muss eine Zahl von %2 bis %3 sein (\"%4\").")
                    .arg(QLatin1String(bound.element))
                    .arg(bound.lowest)
                    .arg(bound.highest)
                    .arg(value.left(20)));
    }
}

// The position of a chamber operator among the operator rows of the maintenance.
const char* const kOperatorPosition =
    "(SELECT COUNT(\"VKNummer\")+1 FROM \"tblwrt_anl_vk_betreiber\" WHERE \"WrtID\"=(SELECT "
    "GEN_ID(\"Gen_tblwrt\",0) + 1 FROM RDB$DATABASE))";

std::vector<GroupMapping> maintenanceMapping() {
    return {
        {"Anlage_Allgemein",
         {kCustomer},
         {kImported},
         "DatumNaechsteWartung",
         {},
         {{"DatumWartungsvertrag", ElementChange::InsertAfter, {"Wartungsvertrag", "$-1"}}}},
        {"Anlage_Erlaubnis", {kPlant}, {}, "", {"ErlaubnisNr"}},
        {"Anlage_Vorklaerung",
         {kCustomer, kPlant, {"KundenIDVK", "$-1"}, {"WrtAnlVkBetreiberWrtVKID", "$-1"}},
         {},
         "Groesse_VK,Groesse_VK1,Groesse_VK2,Groesse_VK3,Groesse_VK4",
         {},
         {{"Groesse_VK", ElementChange::Replace, {"Groesse_VK", "$-1"}}}},
        {"Anlage_VorklaerungBetreiber",
         {kNextMaintenance, {"WrtVKID", "+"}, {"VKNummer", kOperatorPosition}}},
        {"Wartung_Vorklaerung",
         {kCustomer, kPlant, kNextMaintenance},
         {},
         nullptr,
         {"FaekalSchlAbfErf_K1", "FaekalSchlAbfErf_K2", "FaekalSchlAbfErf_K3", "FaekalSchlAbfErf_K4"},
         {},
         removalRequest()},
        {"Anlage_Pumpenschacht", {kCustomer, kPlant}, {}, ""},
        {"Anlage_Pufferbehaelter", {kPlant}, {}, ""},
        {"Anlage_BiologischesVerfahren", {kCustomer, kPlant}, {}, ""},
        {"Wartung_BiologischesVerfahren", {kCustomer, kPlant, kNextMaintenance}},
        {"Anlage_WeitergehendeBehandlung", {kPlant}, {}, ""},
        {"Wartung_WeitergehendeBehandlung", {kCustomer, kPlant, kNextMaintenance}},
        {"Anlage_Probenahmeschacht", {kPlant}, {}, ""},
        {"Anlage_Einleitung", {kPlant}, {}, ""},
        {"Anlage_Betreiber", {kNextMaintenance}},
        {"Wartung_Allgemein", {kCustomer, kPlant}, {kImported}, nullptr, {"Wartungstermin"}},
        {"Wartung_Probenahme", {kMaintenance}},
        {"Wartung_Sonstiges", {kMaintenance}},
        {"Wartung_Firma", {kMaintenance}},
    };
}

// A plant record always creates a plant; the chambers' operators are not read.
std::vector<GroupMapping> plantMapping() {
    return {
        {"Anlage_Allgemein", {kCustomer}, {kImported}},
        {"Anlage_Erlaubnis", {kPlant}, {}, nullptr, {"ErlaubnisNr"}},
        {"Anlage_Vorklaerung",
         {kCustomer, kPlant, {"KundenIDVK", "$-1"}, {"WrtAnlVkBetreiberWrtVKID", "$-1"}}},
        {"Anlage_Pumpenschacht", {kCustomer, kPlant}},
        {"Anlage_Pufferbehaelter", {kPlant}},
        {"Anlage_BiologischesVerfahren", {kCustomer, kPlant}},
        {"Anlage_WeitergehendeBehandlung", {kPlant}},
        {"Anlage_Probenahmeschacht", {kPlant}},
        {"Anlage_Einleitung", {kPlant}},
        {"Anlage_Betreiber", {kPlant}, {}, nullptr, {}, {{"KundenNr", ElementChange::Drop, {}}}},
    };
}

// An element is read as optional ("?": its column is left out when it is
// absent or empty) where the record table says so for the record's kind.
QString elementSource(const TransferElement& element, Kind kind) {
    return (element.readAsOptional(kind) ? QStringLiteral("?") : QString()) + element.Name;
}

void addColumn(TImportSet& node, const Column& column) {
    node.AddColumn(QString::fromLatin1(column.name));
    node.AddSource(QString::fromLatin1(column.source));
}

class TreeBuilder {
public:
    TreeBuilder(Kind kind, std::vector<GroupMapping> mapping)
        : m_kind(kind)
        , m_mapping(std::move(mapping)) {}

    void addGroups(TImportSet& parent, const QString& parentGroup) const {
        for (const TransferGroup* group : TransferRecords::children(m_kind, parentGroup)) {
            const auto rule = std::find_if(m_mapping.begin(), m_mapping.end(), [&](const GroupMapping& m) {
                return group->Name == QLatin1String(m.group);
            });
            if (rule == m_mapping.end())
                continue;
            TImportSet& node = parent.AddChild(group->Name);
            configure(node, *group, *rule);
            addGroups(node, group->Name);
        }
    }

    // The plant tables that a plant found by its permit number updates.
    QString updatedTables() const {
        QStringList tables;
        for (const GroupMapping& rule : m_mapping)
            if (rule.updateOnly)
                tables << TransferRecords::group(QString::fromLatin1(rule.group)).table(m_kind);
        return tables.join(QLatin1Char(','));
    }

private:
    void configure(TImportSet& node, const TransferGroup& group, const GroupMapping& rule) const {
        const QString& table = group.table(m_kind);
        if (rule.updateOnly) {
            if (!group.NumberElement.isEmpty())
                node.SetSubKey(group.NumberElement);
            node.SetUpdateColumns(table, QString::fromLatin1(rule.updateOnly));
        }
        node.AddTable(table);
        for (const char* logged : rule.logged)
            node.AddLogValue(QString::fromLatin1(logged));
        for (const Column& column : rule.leading)
            addColumn(node, column);
        if (group.Name == QLatin1String("Wartung_Vorklaerung"))
            node.AddOccurrenceCheck(checkRemovalTerm);
        for (const TransferElement* element : group.elements(TransferVersion::V406)) {
            if (element->Form == TransferValueForm::Date)
                node.AddDateElement(element->Name);
            const auto change =
                std::find_if(rule.changes.begin(), rule.changes.end(), [&](const ElementChange& c) {
                    return element->Name == QLatin1String(c.element);
                });
            if (change == rule.changes.end()) {
                node.AddColumn(element->Name);
                node.AddSource(elementSource(*element, m_kind));
                continue;
            }
            switch (change->action) {
            case ElementChange::Replace:
                addColumn(node, change->column);
                break;
            case ElementChange::InsertAfter:
                node.AddColumn(element->Name);
                node.AddSource(elementSource(*element, m_kind));
                addColumn(node, change->column);
                break;
            case ElementChange::Drop:
                break;
            }
        }
        for (const Column& column : rule.trailing)
            addColumn(node, column);
        if (!rule.postStatement.isEmpty())
            node.AddPostSQL(rule.postStatement);
    }

    Kind m_kind;
    std::vector<GroupMapping> m_mapping;
};

// The checks of a maintenance record: refused when its maintenance exists;
// change notes for the plant data it would change.
void addMaintenanceChecks(TImportSet& root) {
    const QString record = QStringLiteral("/TransferSatz_Wartung");
    const QString plant =
        SmallestId(QStringLiteral("tblanl_erlaubnis"), QStringLiteral("AnlID"),
                   QStringLiteral("\"ErlaubnisNr\"=[%1/Anlage_Erlaubnis/ErlaubnisNr]").arg(record));
    const QString newestMaintenance =
        QStringLiteral("(SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\"=%1)").arg(plant);

    root.AddPreCheck(record + QStringLiteral("/Wartung_Allgemein/Wartungstermin"), "tblwrt", "Wartungstermin",
                     "WrtID",
                     QStringLiteral("(SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"Wartungsbeauftragter\"="
                                    "[%1/Wartung_Allgemein/Wartungsbeauftragter] AND \"Wartungstermin\"="
                                    "[%1/Wartung_Allgemein/Wartungstermin] AND \"AnlID\"=%2)")
                         .arg(record, plant),
                     0);
    root.AddPreCheck(record + QStringLiteral("/Anlage_Erlaubnis/Wartungshaeufigkeit"), "tblanl_erlaubnis",
                     "Wartungshaeufigkeit", "AnlID", plant, 1);
    // A stage or chamber of that plant, by its position in the record.
    const struct {
        const char* group;
        const char* table;
        const char* column;
        const char* key;
        const char* number;
        int count;
    } parts[] = {
        {"Anlage_BiologischesVerfahren", "tblanl_bio", "DefAnlTypenID", "AnlBioID", "BioNummer", 4},
        {"Anlage_Vorklaerung", "tblanl_vk", "Groesse_VK", "AnlVKID", "VKNummer", 12},
    };
    // A chamber is found through the index over plant and number
    // (store/PlantPartIndexes), one entry instead of every chamber of the
    // plant; the stages have no index on their number, so the plant's index
    // finds them.
    for (const auto& part : parts)
        for (int n = 1; n <= part.count; ++n)
            root.AddPreCheck(QStringLiteral("%1/%2[%3]/%4")
                                 .arg(record, QLatin1String(part.group))
                                 .arg(n)
                                 .arg(QLatin1String(part.column)),
                             part.table, part.column, part.key,
                             SmallestId(QLatin1String(part.table), QLatin1String(part.key),
                                        QStringLiteral("\"AnlID\"=%1 AND \"%2\"=%3")
                                            .arg(plant, QLatin1String(part.number))
                                            .arg(n)),
                             1);
    const struct {
        const char* path;
        const char* table;
        const char* column;
    } maintenanceData[] = {
        {"/Anlage_Betreiber/Nachname", "tblwrt_anl_betreiber", "Nachname"},
        {"/Wartung_Firma/Firma1", "tblwrt_firmen", "Firma1"},
        {"/Wartung_Firma/Firma2", "tblwrt_firmen", "Firma2"},
    };
    for (const auto& check : maintenanceData)
        root.AddPreCheck(record + QLatin1String(check.path), check.table, check.column, "WrtID",
                         newestMaintenance, 1);
}

} // namespace

TImportSet& TImportSet_Klarion4::plantNode() {
    for (const auto& child : Children)
        if (child->ElementName == QLatin1String("Anlage_Allgemein"))
            return *child;
    throw std::logic_error("the record table has no Anlage_Allgemein");
}

TImportSet_Klarion4::TImportSet_Klarion4(unsigned char kind) {
    if (kind > 1)
        throw std::invalid_argument("TImportSet_Klarion4: kind 0 or 1");
    const Kind recordKind = kind == 0 ? Kind::Plant : Kind::Maintenance;
    ElementName = TransferRecords::rootName(recordKind);
    Version = TransferRecords::versionText(TransferVersion::V406);
    MustValidate = true;

    const TreeBuilder builder(recordKind, kind == 0 ? plantMapping() : maintenanceMapping());
    builder.addGroups(*this, QString());
    if (recordKind == Kind::Plant) {
        AddPreCheck(QStringLiteral("/TransferSatz_Anlage/Anlage_Erlaubnis/ErlaubnisNr"), "tblanl_erlaubnis",
                    "ErlaubnisNr", QString(), QString(), 0);
    } else {
        addMaintenanceChecks(*this);
        plantNode().SetKeyLookup("tblanl_erlaubnis", "ErlaubnisNr",
                                 "/TransferSatz_Wartung/Anlage_Erlaubnis/ErlaubnisNr",
                                 builder.updatedTables(), "AnlID");
        // Only plant records and this record's own plant can hold a -1 after
        // a maintenance record was kept.
        AddPostSQL(maintenanceContractRule(),
                   {maintenanceContractRule(kOwnPlant), PostNarrowing::WhileOwnKindKeptLast});
        AddPostSQL(chamberSizeRule(), {chamberSizeRule(kOwnPlant), PostNarrowing::WhileOwnKindKeptLast});
    }
    // After any kept record every plant has the rows but the plants of later records.
    for (const char* table : {"tblanl_intern", "tblanl_eigentuemer"})
        AddPostSQL(missingPlantRows(table),
                   {missingPlantRows(table, kOwnPlant), PostNarrowing::OnceAnyRecordKept});
}

} // namespace k4::exchange
