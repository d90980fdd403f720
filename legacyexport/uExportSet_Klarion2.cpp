/*
 * Turns one legacy maintenance into a tree of export nodes, each holding a SELECT whose result
 * columns carry the element names of the 4.05 transfer records. TreeBuilder walks the top-level
 * groups of the maintenance record and, for each, fills a map from element to SQL expression,
 * which node() checks against the group and joins into a statement. Nothing is queried here:
 * building only assembles text and parameters. The same walk also serves LegacyColumnsRead, which
 * passes a list in which column() notes the legacy columns it names. Because both uses share the
 * statements, a column read through column() reaches that list without further work.
 */
#include "uExportSet_Klarion2.h"

#include "platform/db/Connection.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace k4::legacyexport {

namespace {

using exchange::TExportSet;
using exchange::TransferElement;
using exchange::TransferGroup;
using exchange::TransferRecordKind;
using exchange::TransferRecords;
using exchange::TransferVersion;
using Form = exchange::TransferValueForm;

// The number of nodes per repeated group is fixed, whatever the plant has. A plant with 2 chambers
// still gets 12 chamber nodes: 2 that read its rows and 10 filled with constants.
constexpr int kChambers = 12;
constexpr int kStages = 4;
constexpr int kPumpShafts = 3;
constexpr int kFurtherTreatments = 3;

// The legacy tables and the alias each statement gives them.
struct LegacyTable {
    const char* name;
    // The FROM clauses of plantNode, chamber and chamberChecklist spell their aliases out as a, v
    // and c. A changed alias must be changed there too, or the selected columns would refer to an
    // unknown table.
    const char* alias;
};
constexpr LegacyTable kPlant{"tblanlagen", "a"};
constexpr LegacyTable kChamber{"tblanlagen_vk", "v"};
constexpr LegacyTable kMaintenance{"tblwartungen", "w"};
constexpr LegacyTable kChamberChecklist{"tblwartungen_vk", "c"};
constexpr LegacyTable kStageChecklist{"tblwartungen_bio", "b"};
// Operator and firm are looked up by WartungenID, so their rows belong to a maintenance and not to
// a plant.
constexpr LegacyTable kOperator{"tblkunden", "k"};
constexpr LegacyTable kFirm{"tblfirma", "f"};

// The columns the statements select and order by, before any element's column.
const std::vector<LegacyColumn>& keyColumns() {
    // These names stand in hand-written WHERE, JOIN and ORDER BY texts that do not pass through
    // column(), so they would not be noted otherwise. A new key in such a text has to be added
    // here. Their order also puts the tables in the order in which LegacyColumnsRead first names
    // them.
    static const std::vector<LegacyColumn> keys{
        {"tblanlagen", "AnlagenID"},        {"tblanlagen_vk", "VKID"},
        {"tblanlagen_vk", "AnlagenID"},     {"tblwartungen", "WartungenID"},
        {"tblwartungen", "AnlagenID"},      {"tblwartungen_vk", "AnlagenVKID"},
        {"tblwartungen_vk", "WartungenID"}, {"tblwartungen_bio", "WartungenID"},
        {"tblkunden", "WartungenID"},       {"tblfirma", "WartungenID"}};
    return keys;
}

// Stands in for dates that are not read from the legacy database, such as the permit dates and the
// contract date of a chamber.
const QString kNoDate = QStringLiteral("01.01.2000");
const QString kCountry = QStringLiteral("D-");
// Degrees, minutes and seconds of a plant without coordinates; two blanks after each unit sign.
const QString kNoCoordinate = QString::fromUtf8("00°  00´  00,0´´");

// A literal of one of the tree's own constant texts. The legacy connection's
// code page has no acute accent; the transfer file writes it and the
// apostrophe as the same character reference, so the apostrophe carries it
// through the database.
QString textLiteral(const QString& text) {
    // The acute accents are replaced before the quotes are doubled, so that the new apostrophes
    // are doubled as well. For example 00´ becomes 00' and then 00'' inside the literal; in the
    // opposite order the bare apostrophe would end the literal early.
    QString inner = text;
    inner.replace(QChar(0x00B4), QLatin1Char('\''));
    inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Gives an integer as SQL text, for constants in a select list. Ids and row offsets are bound as
// parameters instead.
QString number(int value) {
    return QString::number(value);
}

// These two constants are built from the helpers above and are shared by the fallbacks and the
// constant() calls below. The empty one is the two-quote literal, which is a value, unlike an
// absent Expression, which drops the element from the statement.
const QString kZero = number(0);
const QString kEmpty = textLiteral({});

// An element's expression in its node's select list; none: the element is left out.
using Expression = std::optional<QString>;
using Sources = std::map<QString, Expression>;
using Otherwise = std::function<Expression(const TransferElement&)>;

// A constant row: an empty text for text elements, 0 for every other.
Expression zeroOrEmpty(const TransferElement& e) {
    // The choice follows the element's form in the transfer record, so a date element also gets 0
    // unless its node names a source for it.
    return e.Form == Form::Text ? kEmpty : kZero;
}

// Counts from 1 up to and including last: the pattern Groesse_VK%1 with 4 gives Groesse_VK1 to
// Groesse_VK4. A last below 1 gives an empty list.
QStringList numbered(const QString& pattern, int last) {
    QStringList names;
    for (int k = 1; k <= last; ++k)
        names << pattern.arg(k);
    return names;
}

// The sludge-level readings of compartments 1 to 4: depth of water, bottom and floating sludge.
QStringList sludgeLevelReadings() {
    // Yields twelve names, from SchlSpiegelMessgK1_WT to SchlSpiegelMessgK4_SchwSchl. The real
    // checklist formats them and the dummy leaves them out, so both must use this one list.
    QStringList names;
    for (int k = 1; k <= 4; ++k)
        for (const char* reading : {"WT", "BodSchl", "SchwSchl"})
            names << QStringLiteral("SchlSpiegelMessgK%1_%2").arg(k).arg(QLatin1String(reading));
    return names;
}

// Five names: Schlammanteil1 to Schlammanteil4 and then SchlammWasser.
QStringList sludgeShares() {
    return numbered(QStringLiteral("Schlammanteil%1"), 4) << QStringLiteral("SchlammWasser");
}

// A removal quarter, year and the month and year of the last removal: 0 means none.
const QStringList kRemovalDates{"FaekalSchlAbfErf_TermQuartal", "FaekalSchlAbfErf_TermJahr",
                                "LetzteFaekalSchlAbfMonat", "LetzteFaekalSchlAbfJahr"};

// The counter readings of the first stage.
const QStringList kStageCounters{"B_BtrStdZaehler_ZS", "B_UeberschSchlAbz_ZS", "B_SchlammRueckf_ZS"};

// Elements of the pump shaft, control and discharge checklist and the
// maintenance columns of the legacy database that hold them.
const std::vector<std::pair<const char*, const char*>>& otherChecklistColumns() {
    // The transfer element comes first and the legacy column second. An element of
    // Wartung_Sonstiges that is neither listed here nor given a source in otherChecklist is
    // exported as 0. A misspelt element name throws while the tree is built, whereas a misspelt
    // column is only noticed when the statement meets the database.
    static const std::vector<std::pair<const char*, const char*>> columns{
        {"PS1_Schacht_nE", "S_Schacht_nE"},
        {"PS1_Schacht_iO", "S_Schacht_iO"},
        {"PS1_Schacht_BauwSchSchw", "S_Schacht_BauWrkSchd"},
        {"PS1_Schacht_Verschl", "S_Schacht_Verschlammung"},
        {"PS1_Schacht_Rueckstau", "S_Schacht_Rueckstau"},
        {"PS1_Schacht_nFZ", "S_Schacht_nfz"},
        {"PS1_Pumpe_nE", "S_Hebeanlage_nE"},
        {"PS1_Pumpe_iO", "S_Hebeanlage_iO"},
        {"PS1_Pumpe_oF", "S_Hebeanlage_PumpeOF"},
        {"KE_BetrTagebuch_nE", "S_Betriebstagebuch_nE"},
        {"KE_BetrTagebuch_iO", "S_Betriebstagebuch_iO"},
        {"KE_BetrTagebuch_nG", "S_Betriebstagebuch_nG"},
        {"KE_BetrTagebuch_ausgh", "S_Betriebstagebuch_aus"},
        {"KE_StMelder_nE", "S_StoerungsMeld_nE"},
        {"KE_StMelder_iO", "S_StoerungsMeld_iO"},
        {"KE_StMelder_oF", "S_StoerungsMeld_oF"},
        {"KE_StMelder_Einst", "S_StoerungsMeld_Einstellung"},
        {"KE_StMelder_SchwDef", "S_StoerungsMeld_SchwSchDefekt"},
        {"KE_StMelder_TestNM", "S_StoerungsMeld_TestNM"},
        {"KE_DurchflIDM_nE", "S_DurchlKontrIDM_nE"},
        {"KE_DurchflIDM_iO", "S_DurchlKontrIDM_iO"},
        {"KE_DurchflIDM_oF", "S_DurchlKontrIDM_oF"},
        {"KE_DurchflIDM_ZS", "S_DurchlKontrIDM_ZS"},
        {"KE_KontrollSch_nE", "S_ProbenSch_nE"},
        {"KE_KontrollSch_iO", "S_ProbenSch_iO"},
        {"KE_KontrollSch_BauwSchSchw", "S_ProbenSch_BauWrkSchd"},
        {"KE_KontrollSch_Verschl", "S_ProbenSch_Verschl"},
        {"KE_KontrollSch_ProbenNM", "S_ProbenSch_ProbNM"},
        {"KE_Stossbesch_Einstellung", "S_VertSchKippheb_stosswBesch"},
        {"KE_Pumpe_nE", "S_Pumpe_nE"},
        {"KE_Pumpe_iO", "S_Pumpe_iO"},
        {"KE_Pumpe_oF", "S_Pumpe_oF"},
        {"KE_Pumpe_Einstellung", "S_Pumpe_Einstellung"},
        {"KE_Pumpe_ZS", "S_Pumpe_BetrStZ"},
        {"KE_VertSchacht_nE", "S_VertSchKippheb_nE"},
        {"KE_VertSchacht_iO", "S_VertSchKippheb_iO"},
        {"KE_VertSchacht_Rueckst", "S_VertSchKippheb_Rueckstau"},
        {"KE_VertSchacht_nFZ", "S_VertSchKippheb_nfz"},
        {"KE_VertSchacht_BauwSch", "S_VertSchKippheb_BauWrkSchd"},
        {"KE_Sickergr_nE", "S_Rieselrohr_nE"},
        {"KE_Sickergr_iO", "S_Rieselrohr_iO"},
        {"KE_Sickergr_Aufstau", "S_Rieselrohr_Aufstau"},
        {"KE_Sickergr_GehAufwuchs", "S_Rieselrohr_Gehoelzaufwuchs"},
        {"KE_Sickergr_Ueberb", "S_Rieselrohr_Ueberbauung"},
        {"KE_Sickersch_nE", "S_Sickergrube_nE"},
        {"KE_Sickersch_iO", "S_Sickergrube_iO"},
        {"KE_Sickersch_Aufstau", "S_Sickergrube_Einstau"},
        {"KE_Sickersch_verschlammt", "S_Sickergrube_Verschlammung"},
        {"KE_EinlStelle_nE", "S_EinleitgsSt_nE"},
        {"KE_EinlStelle_iO", "S_EinleitgsSt_iO"},
        {"KE_EinlStelle_BauwSch", "S_EinleitgsSt_BauWrkSchd"},
        {"KE_EinlStelle_AblNUngeh", "S_EinleitgsSt_AblNichtUngeh"},
    };
    return columns;
}

// The items of the stage checklist that the legacy database holds: every option of each.
const std::vector<std::pair<const char*, std::vector<const char*>>>& stageChecklistItems() {
    // Item and option are joined by an underscore, and the result names both the element and the
    // legacy column: B_Lueftung with gering gives B_Lueftung_gering. The options ending in ZS are
    // counter readings, which kStageCounters lists again for formatting; the two lists must agree.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> items{
        {"B_Lueftung", {"nE", "iO", "oF", "gering"}},
        {"B_SchachtAbd", {"nE", "iO", "zerstoert", "nfz"}},
        {"B_Korrosion", {"nE", "iO", "Wandungen"}},
        {"B_Pflanzenb",
         {"nE", "iO", "anlagefrPflanzen", "abgestPflanzen", "RinnenPfuetzenbild", "Schlammbildung"}},
        {"B_Draenage", {"nE", "iO", "oF", "Gehoelzaufwuchs"}},
        {"B_Abwassert", {"nE", "iO", "Verkrautung", "Entengruetze", "BoeschungsSchd", "Schlamm"}},
        {"B_AblDichtigk", {"nE", "iO", "AblaufVerstopft", "AnlageUndicht", "verschlammt"}},
        {"B_Stossbesch", {"nE", "iO", "Einstellung", "verschm"}},
        {"B_VertEinrichtungT", {"nE", "iO", "oF", "verschmutzt"}},
        {"B_Tropfkoerp", {"nE", "iO", "Pfuetzenbildung"}},
        {"B_FuellKpFestbett", {"nE", "iO", "nichtBew", "verschl"}},
        {"B_GetrMotor", {"nE", "iO", "oF", "AntrRiemenDefekt"}},
        {"B_Beschickung", {"nE", "iO", "oF", "Einstellung"}},
        {"B_BtrStdZaehler", {"nE", "iO", "nichtAblesbar", "ZS"}},
        {"B_DruckBelueft", {"nE", "iO", "oF", "LuftEintrGering", "BlasBildUnglm"}},
        {"B_Filtereinheit", {"nE", "iO", "undicht", "verstopft"}},
        {"B_UeberschSchlAbz", {"nE", "iO", "oF", "ZS"}},
        {"B_SchlammRueckf", {"nE", "iO", "oF", "Einstellung", "ZS"}},
        {"B_Nachklaerung", {"nE", "iO", "Schlammabtrieb"}},
        {"B_Filterk", {"nE", "iO", "VertSpiraleVerschl", "FilterMatVerschl", "FilterMatUngeeignet"}},
        {"B_TauchK", {"nE", "iO", "nichtBewachsen", "verschlammt", "AchslagerDefekt"}},
        {"B_Rieselrohr", {"nE", "iO", "Aufstau", "Gehoelzaufwuchs", "Ueberbauung"}},
    };
    return items;
}

// Builds the nodes of one record; with a list of reads it notes every legacy
// column a statement names.
class TreeBuilder {
public:
    // Both ids only become bound parameters and do not affect the shape of the tree. The chamber
    // count does: it decides which chamber nodes read rows and which are dummies. The reads list
    // is borrowed, may be null and must outlive the builder.
    TreeBuilder(int anlagenId, int wartungenId, int vkCount, std::vector<LegacyColumn>* reads)
        : m_plantId(anlagenId)
        , m_maintenanceId(wartungenId)
        , m_chamberCount(vkCount)
        , m_reads(reads) {}

    // Adds the nodes to root in the order in which TransferRecords lists the groups, so that list
    // sets the element order of the export. Repeated groups add several nodes in a row, numbered
    // from 1. Checklists of chambers, stages and further treatments are not handled here, since
    // the methods for their parents attach them. A group without a branch throws, so an extension
    // of the record cannot pass unnoticed.
    void build(TExportSet& root) {
        for (const TransferGroup* group : TransferRecords::children(TransferRecordKind::Maintenance, {})) {
            const QString& name = group->Name;
            if (name == QLatin1String("Anlage_Allgemein"))
                root.AddChild(plantGeneral());
            else if (name == QLatin1String("Anlage_Erlaubnis"))
                root.AddChild(permit());
            else if (name == QLatin1String("Anlage_Vorklaerung"))
                for (int n = 1; n <= kChambers; ++n)
                    root.AddChild(chamber(n));
            else if (name == QLatin1String("Anlage_Pumpenschacht"))
                for (int n = 1; n <= kPumpShafts; ++n)
                    root.AddChild(constantNode(*group, {{"PSNummer", number(n)}}, zeroOrEmpty));
            else if (name == QLatin1String("Anlage_Pufferbehaelter") ||
                     name == QLatin1String("Anlage_Probenahmeschacht"))
                root.AddChild(constantNode(*group, {}, zeroOrEmpty));
            else if (name == QLatin1String("Anlage_BiologischesVerfahren"))
                for (int n = 1; n <= kStages; ++n)
                    root.AddChild(stage(n));
            else if (name == QLatin1String("Anlage_WeitergehendeBehandlung"))
                for (int n = 1; n <= kFurtherTreatments; ++n)
                    root.AddChild(furtherTreatment(n));
            else if (name == QLatin1String("Anlage_Einleitung"))
                root.AddChild(discharge());
            else if (name == QLatin1String("Anlage_Betreiber"))
                root.AddChild(plantOperator());
            else if (name == QLatin1String("Wartung_Allgemein"))
                root.AddChild(maintenanceGeneral());
            else if (name == QLatin1String("Wartung_Probenahme"))
                root.AddChild(samples());
            else if (name == QLatin1String("Wartung_Sonstiges"))
                root.AddChild(otherChecklist());
            else if (name == QLatin1String("Wartung_Firma"))
                root.AddChild(firm());
            else
                throw std::logic_error("no legacy source for the group " + name.toStdString());
        }
    }

private:
    // ---- statements ----

    QString column(const LegacyTable& table, const QString& name, Form form) {
        // Noting happens only when a list was given. A column named by several nodes, such as
        // AnlagenTypenID in stages 1 and 2 and in the second stage's checklist, is entered once,
        // and the form given at its first mention stays.
        if (m_reads) {
            const QString tableName = QLatin1String(table.name);
            bool known = false;
            for (const LegacyColumn& read : *m_reads)
                known = known || (read.Table == tableName && read.Name == name);
            if (!known)
                m_reads->push_back({tableName, name, form});
        }
        // The form has no effect on the SQL; it only goes into the noted column. The result is the
        // qualified name, such as the alias a, a dot and the quoted name for a plant column.
        return QLatin1String(table.alias) + QLatin1Char('.') + db::quoteIdentifier(name);
    }

    // The elements of the names, each from the legacy column of its own name.
    void same(Sources& sources, const TransferGroup& group, const LegacyTable& table,
              const QStringList& names) {
        // The form comes from the transfer element, so the noted legacy column gets the type the
        // export expects. Use this only where both sides spell the name alike; renamed columns are
        // set one by one by the callers.
        for (const QString& name : names)
            sources[name] = column(table, name, elementOf(group, name).Form);
    }

    // Replaces an expression already set for a name. Passing std::nullopt is the way to leave
    // elements out of the statement, which differs from not mentioning them: an unmentioned
    // element goes to the fallback or throws.
    static void constant(Sources& sources, const QStringList& names, const Expression& expression) {
        for (const QString& name : names)
            sources[name] = expression;
    }

    // Throws for a name the group lacks and for one marked NotIn405, because the tree is written
    // in version 4.05 and such an element would never be selected.
    static const TransferElement& elementOf(const TransferGroup& group, const QString& name) {
        const TransferElement* element = group.element(name);
        if (!element || element->NotIn405)
            throw std::logic_error("no element " + name.toStdString() + " in " + group.Name.toStdString());
        return *element;
    }

    // A node of the group: "SELECT <limit> <the group's elements in record
    // order> <from>". Every name in sources must be an element of the group.
    std::unique_ptr<TExportSet> node(const TransferGroup& group, const QString& limit, const QString& from,
                                     db::Params params, const Sources& sources, const Otherwise& otherwise) {
        // The loop below looks only at the group's own elements, so a misspelt source would
        // silently be ignored without this check.
        for (const auto& [name, expression] : sources)
            elementOf(group, name);
        // Each element takes its expression from sources first and from the fallback second. With
        // neither, the build fails, so nodes without a fallback must account for the whole group.
        // An empty expression from either side leaves the element out.
        QStringList list;
        for (const TransferElement* e : group.elements(TransferVersion::V405)) {
            const auto given = sources.find(e->Name);
            Expression expression;
            if (given != sources.end())
                expression = given->second;
            else if (otherwise)
                expression = otherwise(*e);
            else
                throw std::logic_error("no source for " + e->Name.toStdString() + " in " +
                                       group.Name.toStdString());
            // The alias renames the legacy column to the element's name, as in
            // Wartungsvertragnummer selected as AnlagenNr. AddFloatFormat is therefore given
            // element names, not legacy names.
            if (expression)
                list << *expression + QStringLiteral(" AS ") + db::quoteIdentifier(e->Name);
        }
        auto result = std::make_unique<TExportSet>();
        result->ElementName = group.Name;
        // The limit stands before the select list and the FROM text after it, so parameters must
        // be given in that order: first the SKIP offset, then the ids. An expression with its own
        // question mark would shift the later ones; none of the sources has one.
        result->SelectSql = QStringLiteral("SELECT ") +
                            (limit.isEmpty() ? QString() : limit + QLatin1Char(' ')) +
                            list.join(QStringLiteral(", ")) + QLatin1Char(' ') + from;
        result->SelectParams = std::move(params);
        result->WriteEmptyText = true;
        return result;
    }

    std::unique_ptr<TExportSet> constantNode(const TransferGroup& group, const Sources& sources,
                                             const Otherwise& otherwise) {
        // RDB$DATABASE is Firebird's system table with exactly one row, so a select of constants
        // from it yields one record without touching the legacy data.
        return node(group, {}, QStringLiteral("FROM RDB$DATABASE"), {}, sources, otherwise);
    }

    // The sources may name only plant columns and constants, because tblanlagen is the only table
    // in the FROM text. Without a fallback, an element missing from the sources throws in node().
    std::unique_ptr<TExportSet> plantNode(const TransferGroup& group, const Sources& sources,
                                          const Otherwise& otherwise = {}) {
        return node(group, {}, QStringLiteral("FROM \"tblanlagen\" a WHERE a.\"AnlagenID\" = ?"), {m_plantId},
                    sources, otherwise);
    }

    // Serves the tables that carry a WartungenID, and the sources must come from the same table as
    // the one passed. For kOperator the text becomes a select from tblkunden under the alias k,
    // restricted to k."WartungenID".
    std::unique_ptr<TExportSet> maintenanceNode(const TransferGroup& group, const LegacyTable& table,
                                                const Sources& sources, const Otherwise& otherwise = {}) {
        return node(
            group, {},
            QStringLiteral("FROM %1 %2 WHERE %2.\"WartungenID\" = ?")
                .arg(db::quoteIdentifier(QString::fromLatin1(table.name)), QLatin1String(table.alias)),
            {m_maintenanceId}, sources, otherwise);
    }

    // Registers the same format for a list of elements. It is called on a finished node, and the
    // names must be those of elements the node selects.
    static void formats(TExportSet& node, const QStringList& columns, int precision, int decimals,
                        bool zeroWhenTooLarge = false) {
        for (const QString& name : columns)
            node.AddFloatFormat(name, precision, decimals, zeroWhenTooLarge);
    }

    // ---- the plant ----

    std::unique_ptr<TExportSet> plantGeneral() {
        const TransferGroup& group = TransferRecords::group(u"Anlage_Allgemein");
        Sources s;
        same(s, group, kPlant,
             {"IstAktiv", "Strasse", "HausNr", "PLZ", "Ort", "Ansprechpartner", "TelefonNr", "Gemarkung",
              "Flur", "Flurstueck", "Rechtswert", "Hochwert", "DatumWartungsvertrag", "GesamtgroesseVK",
              "DatumNaechsteWartung"});
        // Legacy names that differ from the element names are mapped singly, since same() would
        // ask for a column called AnlagenNr.
        s["AnlagenNr"] = column(kPlant, QStringLiteral("Wartungsvertragnummer"), Form::Text);
        s["AnlageAusgelegtEW"] = column(kPlant, QStringLiteral("AnlageAusgelegtFuer"), Form::Decimal);
        // A tank count of 0 is exported as 1, while 3 stays 3. The placeholder occurs twice in the
        // text and one arg() call fills both. A null count is not equal to 0 and so stays null.
        const QString tanks = column(kPlant, QStringLiteral("VerfahrenBRAnzBehaelter"), Form::WholeNumber);
        s["VerfahrenBRAnzBehaelter"] = QStringLiteral("CASE WHEN %1 = 0 THEN 1 ELSE %1 END").arg(tanks);
        s["Laenderkennung"] = textLiteral(kCountry);
        s["Ortsteil"] = kEmpty;
        // The coordinates are constants here, whereas Rechtswert and Hochwert above are read from
        // the plant.
        constant(s, {"Breitengrad", "Laengengrad"}, textLiteral(kNoCoordinate));
        auto result = plantNode(group, s);
        result->AddFloatFormat(QStringLiteral("GesamtgroesseVK"), 6, 1);
        return result;
    }

    // No fallback is given, so each element of the permit group must appear in one of these lists.
    // The dates and the cleaning classes are constants; only the file number, the interval, the
    // state, the authority and the permit number come from the plant row.
    std::unique_ptr<TExportSet> permit() {
        const TransferGroup& group = TransferRecords::group(u"Anlage_Erlaubnis");
        Sources s;
        same(s, group, kPlant, {"AZ_UWB", "Wartungshaeufigkeit"});
        s["DefBundeslaenderID"] = column(kPlant, QStringLiteral("Bundesland"), Form::WholeNumber);
        s["DefUWBID"] = column(kPlant, QStringLiteral("UWB"), Form::WholeNumber);
        s["ErlaubnisNr"] = column(kPlant, QStringLiteral("Erlaubnisnummer"), Form::Text);
        constant(s,
                 {"DatumEinlErlaubnis", "ErlBefristungErlaubnis", "ErlDatumGenehmigung",
                  "ErlBefristungGenehmigung", "ErlDatumInbetriebnahme", "ErlDatumAbnahme"},
                 textLiteral(kNoDate));
        constant(s, {"Eigenwartung", "ErlGefordReinigungsklasse", "ErlZusReinigungsklasse"}, kZero);
        s["Wartungsvertrag"] = number(1);
        return plantNode(group, s);
    }

    // Chamber n: the plant's n-th chamber row in id order, or a dummy beyond
    // the plant's chambers; below it the maintenance's operator and its n-th
    // checklist row (or a dummy).
    std::unique_ptr<TExportSet> chamber(int n) {
        const TransferGroup& group = TransferRecords::group(u"Anlage_Vorklaerung");
        // With a count of 3, chambers 1 to 3 read rows and 4 to 12 are dummies. The count must
        // match the rows in the table, because a real node past the last row would find nothing to
        // select.
        const bool real = n <= m_chamberCount;
        Sources s;
        // The sources from here to the branch are the same for real chambers and dummies. The
        // branches add the rest, and between them and this block the whole group has to be
        // covered, as neither passes a fallback.
        s["VKNummer"] = number(n);
        constant(s, {"AbflusslSammelgr", "Wasserversorgung"}, kZero);
        constant(s, {"DefVerbaendeID", "KundeIdentisch"}, number(1));
        s["Art"] = number(2);
        constant(s, {"Hersteller", "AnlagenNummerVK", "Gemarkung", "Flur", "Flurstueck"}, kEmpty);
        s["VertragsDatum"] = textLiteral(kNoDate);
        constant(s, {"Rechtswert", "Hochwert"}, textLiteral(QStringLiteral("0000000")));
        constant(s, {"Breitengrad", "Laengengrad"}, textLiteral(kNoCoordinate));
        // Five names: Groesse_VK and Groesse_VK1 to Groesse_VK4. A real chamber reads and formats
        // them; a dummy omits them.
        const QStringList sizes = QStringList{"Groesse_VK"} + numbered(QStringLiteral("Groesse_VK%1"), 4);
        std::unique_ptr<TExportSet> result;
        if (real) {
            // Building type 4 marks a commercial plant, and the one column is split into four
            // elements. Type 4 gives Haeuslich 0, HaeuslichTyp 0, Gewerblich 1 and GewerblichTyp
            // from GewerbebetriebTyp. Type 2 gives 1, 2, 0 and 0.
            const QString building = column(kPlant, QStringLiteral("GebaeudeArt"), Form::WholeNumber);
            const QString commercial = QStringLiteral("%1 = 4").arg(building);
            s["IstAktiv"] = number(1);
            s["Haeuslich"] = QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(commercial);
            s["HaeuslichTyp"] = QStringLiteral("CASE WHEN %1 THEN 0 ELSE %2 END").arg(commercial, building);
            s["Gewerblich"] = QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(commercial);
            s["GewerblichTyp"] =
                QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END")
                    .arg(commercial, column(kPlant, QStringLiteral("GewerbebetriebTyp"), Form::WholeNumber));
            // Municipality and building data belong to the plant, so every real chamber of a plant
            // repeats the same values; the chamber columns follow below.
            s["DefGemeindenID"] = column(kPlant, QStringLiteral("Gemeinde"), Form::WholeNumber);
            s["KennNrGemeinde"] = column(kPlant, QStringLiteral("KennnrGemeinde"), Form::Text);
            same(s, group, kChamber, QStringList{"Bezeichnung", "Anordnung_unter_Wasserspiegel"} + sizes);
            s["DefAnlVKAusfuehrungenID"] =
                column(kChamber, QStringLiteral("Ausfuehrung_VK"), Form::WholeNumber);
            s["DefAnlVKUeberlaeufeID"] =
                column(kChamber, QStringLiteral("Ueberlaeufe_VK"), Form::WholeNumber);
            // Only the value 1 counts as present. Any other number and null both become 0.
            s["Abscheider"] =
                QStringLiteral("CASE WHEN %1 = 1 THEN 1 ELSE 0 END")
                    .arg(column(kChamber, QStringLiteral("Fettabscheider_vorhanden"), Form::WholeNumber));
            // FIRST 1 SKIP n - 1 picks a single row: chamber 3 skips 2 rows. The ordering by VKID
            // is what makes the numbering stable between statements. The join is needed because
            // the select list mixes columns of the chamber and of its plant.
            result =
                node(group, QStringLiteral("FIRST 1 SKIP ?"),
                     QStringLiteral("FROM \"tblanlagen_vk\" v JOIN \"tblanlagen\" a ON a.\"AnlagenID\" = "
                                    "v.\"AnlagenID\" WHERE v.\"AnlagenID\" = ? ORDER BY v.\"VKID\""),
                     {n - 1, m_plantId}, s, {});
            formats(*result, sizes, 6, 3);
        } else {
            // IstAktiv 0 sets a dummy apart from a real chamber, which has 1.
            constant(s,
                     {"IstAktiv", "Haeuslich", "HaeuslichTyp", "Gewerblich", "GewerblichTyp",
                      "DefGemeindenID", "KennNrGemeinde", "DefAnlVKUeberlaeufeID", "Abscheider"},
                     kZero);
            s["Bezeichnung"] = kEmpty;
            s["DefAnlVKAusfuehrungenID"] = number(1);
            // These elements get no expression at all, so the dummy's statement does not select
            // them, in contrast to the zeros above.
            constant(s, QStringList{"Anordnung_unter_Wasserspiegel"} + sizes, std::nullopt);
            result = constantNode(group, s, {});
        }
        // The operator goes in before the checklist. It does not depend on n, so all twelve
        // chambers of a maintenance carry the same operator; the checklist must match the kind of
        // chamber above it.
        result->AddChild(chamberOperator());
        result->AddChild(real ? chamberChecklist(n) : chamberChecklistDummy(n));
        return result;
    }

    // Reads the same table as plantOperator but with fewer elements. As the lookup is by
    // maintenance, dummy chambers have an operator too.
    std::unique_ptr<TExportSet> chamberOperator() {
        const TransferGroup& group = TransferRecords::group(u"Anlage_VorklaerungBetreiber");
        Sources s;
        same(s, group, kOperator, {"Strasse", "HausNr", "PLZ", "Ort", "Nachname"});
        s["Laenderkennung"] = textLiteral(kCountry);
        constant(s, {"Ortsteil", "TelefonNr"}, kEmpty);
        return maintenanceNode(group, kOperator, s);
    }

    std::unique_ptr<TExportSet> chamberChecklist(int n) {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Vorklaerung");
        Sources s;
        s["VKNummer"] = number(n);
        s["IstAktiv"] = number(1);
        // These elements are fixed at 0 and must be listed, because the fallback below would
        // otherwise ask tblwartungen_vk for columns of these names.
        constant(s,
                 {"Schachtabdeckungen_schadhaft", "Schachtabdeckungen_nichtNormG", "Korrosion_leicht",
                  "Korrosion_stark", "Korrosion_Tauchwand", "Korrosion_Trennwand", "ZuAblaufTauchrohre_nSb",
                  "SichtKontrWasserSpK1_Fettabl", "SichtKontrWasserSpK2_Fettabl",
                  "SichtKontrWasserSpK3_Fettabl", "SichtKontrWasserSpK4_Fettabl", "FettAbsch_UeberpruefFachb",
                  "Selbstentsorger"},
                 kZero);
        // The value 0 becomes null and thus no date part, while a quarter of 3 stays 3.
        for (const QString& name : kRemovalDates)
            s[name] = QStringLiteral("NULLIF(%1, 0)").arg(column(kChamberChecklist, name, Form::WholeNumber));
        // The checklist row is found by its position among the maintenance's rows, not by a key
        // shared with the chamber. Chamber 2 therefore goes with the second row in AnlagenVKID
        // order, which requires as many checklist rows as chamber rows. ReadRecordList lists only
        // maintenances for which the two counts agree.
        auto result =
            node(group, QStringLiteral("FIRST 1 SKIP ?"),
                 QStringLiteral(
                     "FROM \"tblwartungen_vk\" c WHERE c.\"WartungenID\" = ? ORDER BY c.\"AnlagenVKID\""),
                 {n - 1, m_maintenanceId}, s, [this](const TransferElement& e) -> Expression {
                     // Elements without a source are read from the column of the same name. The
                     // lambda runs only inside node(), so capturing this is sound even though the
                     // builder is gone before the tree is used.
                     return column(kChamberChecklist, e.Name, e.Form);
                 });
        // This is the one place that sets the zeroWhenTooLarge flag; the other formats leave it
        // off.
        formats(*result, sludgeLevelReadings(), 3, 0, true);
        formats(*result, sludgeShares(), 6, 2);
        return result;
    }

    std::unique_ptr<TExportSet> chamberChecklistDummy(int n) {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Vorklaerung");
        Sources s;
        s["VKNummer"] = number(n);
        // A dummy checklist states 1 here and omits the removal dates, as well as the level
        // readings and sludge shares. All remaining elements become 0, texts included, since the
        // fallback does not look at the form.
        s["LetzteFaekalSchlAbfNV"] = number(1);
        constant(s, sludgeLevelReadings() + sludgeShares() + kRemovalDates, std::nullopt);
        return constantNode(group, s, [](const TransferElement&) -> Expression { return kZero; });
    }

    // ---- stages and further treatments ----

    std::unique_ptr<TExportSet> stage(int n) {
        const TransferGroup& group = TransferRecords::group(u"Anlage_BiologischesVerfahren");
        Sources s;
        s["BioNummer"] = number(n);
        s["BioGueltigBis"] = textLiteral(kNoDate);
        std::unique_ptr<TExportSet> result;
        // Stages 1 and 2 read the plant row and share manufacturer and type. Stages 3 and 4 are
        // constant rows in which all but the number, the date and the process type is 0 or empty.
        if (n <= 2) {
            const QString type = column(kPlant, QStringLiteral("AnlagenTypenID"), Form::WholeNumber);
            s["Hersteller"] = column(kPlant, QStringLiteral("VerfahrenBRHersteller"), Form::Text);
            s["Typ"] = column(kPlant, QStringLiteral("VerfahrenBRTyp"), Form::Text);
            if (n == 1) {
                s["Vorhanden"] = number(1);
                // The second generation counted the process types from 0.
                s["DefAnlTypenID"] =
                    QStringLiteral("CASE WHEN %1 IN (3, 10) THEN %1 ELSE %1 + 1 END").arg(type);
            } else {
                s["Vorhanden"] = secondStagePresent();
                // The second stage has its own mapping from the same column: 1 gives 8, 2 gives 7
                // and 3 gives 14. Other values pass unchanged and are not raised by one as in the
                // first stage.
                s["DefAnlTypenID"] =
                    QStringLiteral("CASE %1 WHEN 1 THEN 8 WHEN 2 THEN 7 WHEN 3 THEN 14 ELSE %1 END")
                        .arg(type);
            }
            result = plantNode(group, s, zeroOrEmpty);
        } else {
            s["DefAnlTypenID"] = number(1);
            result = constantNode(group, s, zeroOrEmpty);
        }
        // The checklist gets the same number as its stage, so the two BioNummer values agree.
        result->AddChild(stageChecklist(n));
        return result;
    }

    // The second stage exists unless the plant has no process type.
    QString secondStagePresent() {
        // Used for the stage and for its checklist, so both give the same answer. The expression
        // names a plant column and therefore works only in a node that selects from tblanlagen.
        return QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE 1 END")
            .arg(column(kPlant, QStringLiteral("AnlagenTypenID"), Form::WholeNumber));
    }

    std::unique_ptr<TExportSet> stageChecklist(int n) {
        const TransferGroup& group = TransferRecords::group(u"Wartung_BiologischesVerfahren");
        const auto zero = [](const TransferElement&) -> Expression { return kZero; };
        Sources s;
        s["BioNummer"] = number(n);
        if (n == 1) {
            // Only the first stage has checklist data in the legacy database. Its items come from
            // tblwartungen_bio; group elements not in the item list fall back to 0.
            s["Vorhanden"] = number(1);
            for (const auto& [item, options] : stageChecklistItems())
                for (const char* option : options) {
                    const QString name = QLatin1String(item) + QLatin1Char('_') + QLatin1String(option);
                    s[name] = column(kStageChecklist, name, elementOf(group, name).Form);
                }
            auto result = maintenanceNode(group, kStageChecklist, s, zero);
            // Counter readings are formatted here only, because the later stages leave them out.
            formats(*result, kStageCounters, 6, 1);
            return result;
        }
        // Stages 2 to 4 have no counter readings. They are omitted because the fallback would
        // otherwise report a reading of 0.
        constant(s, kStageCounters, std::nullopt);
        // The second stage needs the plant row for its Vorhanden value, although all its other
        // elements are constants. Stages 3 and 4 get Vorhanden from the fallback.
        if (n == 2) {
            s["Vorhanden"] = secondStagePresent();
            return plantNode(group, s, zero);
        }
        return constantNode(group, s, zero);
    }

    // Names no legacy column: each of the three nodes is a constant row marked as not present,
    // with a constant checklist below it. Elements without a source become empty text in the
    // treatment and 0 in the checklist, apart from the shared number.
    std::unique_ptr<TExportSet> furtherTreatment(int n) {
        const TransferGroup& group = TransferRecords::group(u"Anlage_WeitergehendeBehandlung");
        Sources s;
        s["WeitgbNummer"] = number(n);
        constant(s, {"Vorhanden", "Reinigungsklassen"}, kZero);
        s["Verfahren"] = number(5);
        auto result = constantNode(group, s, [](const TransferElement&) -> Expression { return kEmpty; });
        result->AddChild(constantNode(TransferRecords::group(u"Wartung_WeitergehendeBehandlung"),
                                      {{"WeitgbNummer", number(n)}},
                                      [](const TransferElement&) -> Expression { return kZero; }));
        return result;
    }

    // ---- discharge, operator, maintenance, firm ----

    std::unique_ptr<TExportSet> discharge() {
        const TransferGroup& group = TransferRecords::group(u"Anlage_Einleitung");
        Sources s;
        // The legacy code is translated: 0 becomes 4, and 1 and 2 both become 0. The CASE has no
        // ELSE, so any other value gives null.
        s["EinlEinleitungIn"] = QStringLiteral("CASE %1 WHEN 0 THEN 4 WHEN 1 THEN 0 WHEN 2 THEN 0 END")
                                    .arg(column(kPlant, QStringLiteral("AbleitungIn"), Form::WholeNumber));
        s["K4Grundwasser"] = kZero;
        // The other discharge elements are selected as empty text whatever their form, unlike
        // zeroOrEmpty.
        return plantNode(group, s, [](const TransferElement&) -> Expression { return kEmpty; });
    }

    // Reads the operator stored with the maintenance, not one stored with the plant. There is no
    // fallback, so customer number, title and district must be named as empty.
    std::unique_ptr<TExportSet> plantOperator() {
        const TransferGroup& group = TransferRecords::group(u"Anlage_Betreiber");
        Sources s;
        same(s, group, kOperator,
             {"Firma", "Nachname", "Vorname", "Anrede", "Strasse", "HausNr", "PLZ", "Ort"});
        constant(s, {"KundenNr", "Titel", "Ortsteil"}, kEmpty);
        s["Laenderkennung"] = textLiteral(kCountry);
        return maintenanceNode(group, kOperator, s);
    }

    std::unique_ptr<TExportSet> maintenanceGeneral() {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Allgemein");
        Sources s;
        same(s, group, kMaintenance, {"Wartungstermin", "Wartungsbeauftragter"});
        // The legacy column begins with a small letter and the element with a capital. Quoted
        // names are case-sensitive in Firebird, so same() would ask for a column that does not
        // exist.
        s["BehobeneMaengel"] = column(kMaintenance, QStringLiteral("behobeneMaengel"), Form::Text);
        return maintenanceNode(group, kMaintenance, s);
    }

    std::unique_ptr<TExportSet> samples() {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Probenahme");
        Sources s;
        // These five elements are set to constants, which keeps the fallback from reading columns
        // of their names. Everything else in the group comes from the like-named column of
        // tblwartungen.
        constant(s, {"P_Transport_Kuevette", "P_Analyse", "P_Wetter1"}, kZero);
        constant(s, {"P_AnalyseVerf", "P_Wetter2"}, number(1));
        auto result = maintenanceNode(group, kMaintenance, s, [this](const TransferElement& e) -> Expression {
            return column(kMaintenance, e.Name, e.Form);
        });
        formats(*result,
                {"P_Abwassertemperatur", "P_pHWert", "P_absetzbareStoffe", "P_NH4N", "P_Nges", "P_Pges"}, 6,
                1);
        // NO2 keeps three decimals and NO3 two, while the values above keep one.
        result->AddFloatFormat(QStringLiteral("P_NO2"), 6, 3);
        result->AddFloatFormat(QStringLiteral("P_NO3"), 6, 2);
        return result;
    }

    std::unique_ptr<TExportSet> otherChecklist() {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Sonstiges");
        Sources s;
        same(s, group, kMaintenance, {"Bewertung"});
        // Passing the element's form, not one of the legacy table's own, ties the noted column
        // type to what the transfer record expects.
        for (const auto& [element, legacy] : otherChecklistColumns())
            s[QLatin1String(element)] =
                column(kMaintenance, QLatin1String(legacy), elementOf(group, QLatin1String(element)).Form);
        // Elements with no legacy counterpart become 0 here. In samples(), by contrast, the
        // fallback reads a column, so an element added to that group needs a column of the same
        // name.
        auto result = maintenanceNode(group, kMaintenance, s,
                                      [](const TransferElement&) -> Expression { return kZero; });
        formats(*result, {"KE_DurchflIDM_ZS", "KE_Pumpe_ZS"}, 6, 1);
        return result;
    }

    std::unique_ptr<TExportSet> firm() {
        const TransferGroup& group = TransferRecords::group(u"Wartung_Firma");
        Sources s;
        same(s, group, kFirm,
             {"Strasse", "HausNr", "PLZ", "Ort", "TelefonNr", "MobilNr", "FaxNr", "Email",
              "ZugelassenerFachbetrieb"});
        // From here on the legacy names differ from the element names, and some change sense as
        // well as spelling: ZertFachunt is filled from Guetergemeinschaft.
        s["Firma1"] = column(kFirm, QStringLiteral("Firmenname"), Form::Text);
        s["Firma2"] = column(kFirm, QStringLiteral("Firmenname2"), Form::Text);
        s["DefBundeslaenderID"] = column(kFirm, QStringLiteral("BundeslandID"), Form::WholeNumber);
        s["KreisRegion"] = column(kFirm, QStringLiteral("Land_Region"), Form::Text);
        s["StNr"] = column(kFirm, QStringLiteral("BL_SteuerNr"), Form::Text);
        s["ZertFachunt"] = column(kFirm, QStringLiteral("Guetergemeinschaft"), Form::WholeNumber);
        // A null certificate flag becomes 0. It is set apart from same() only because of this
        // wrapping, as the names are equal.
        s["SonstigesZertifikat"] =
            QStringLiteral("COALESCE(%1, 0)")
                .arg(column(kFirm, QStringLiteral("SonstigesZertifikat"), Form::WholeNumber));
        s["Laenderkennung"] = textLiteral(kCountry);
        constant(s, {"Homepage", "GeschFuehrer", "Gerichtsstand", "HRNr"}, kEmpty);
        return maintenanceNode(group, kFirm, s);
    }

    int m_plantId;
    int m_maintenanceId;
    // Compared with the chamber number n: up to this value a chamber reads its row, above it the
    // node is a dummy.
    int m_chamberCount;
    // Not owned. Null while exporting, and set only when LegacyColumnsRead collects the columns.
    std::vector<LegacyColumn>* m_reads;
};

} // namespace

// The set itself is the root of the tree: it carries the root element name and the version element
// as ready-made XML, and the builder hangs the groups below it. vkCount should be the VKCOUNT that
// ReadRecordList reports for this maintenance. Throws std::logic_error when the transfer records
// and the sources here disagree.
TExportSet_Klarion2::TExportSet_Klarion2(int anlagenId, int wartungenId, int vkCount) {
    ElementName = TransferRecords::rootName(TransferRecordKind::Maintenance);
    StaticXml = QLatin1Char('<') + TransferRecords::versionElementName() + QLatin1Char('>') +
                TransferRecords::versionText(TransferVersion::V405) + QLatin1String("</") +
                TransferRecords::versionElementName() + QLatin1Char('>');
    // The builder is a temporary. The nodes hold their own statement text and parameters, so
    // nothing refers to it once build returns.
    TreeBuilder(anlagenId, wartungenId, vkCount, nullptr).build(*this);
}

std::vector<LegacyColumn> LegacyColumnsRead() {
    // Starting with the key columns keeps them first within each table, and column() then skips
    // those already in the list.
    std::vector<LegacyColumn> reads = keyColumns();
    TExportSet root;
    // The ids can be 0 because they are only stored as parameters and no statement runs. The
    // chamber count must be at least 1: with 0 all chambers would be dummies, and apart from the
    // keys no column of tblanlagen_vk or tblwartungen_vk would be noted. The tree is discarded;
    // only the list matters.
    TreeBuilder(0, 0, kChambers, &reads).build(root);
    return reads;
}

} // namespace k4::legacyexport
