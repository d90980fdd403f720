/*
 * Holds the table of transfer groups and elements against independent sources: the columns of a
 * live Firebird database, the checklist catalogue and lists written out in the tests. The database
 * test reads each table's columns from the system tables and asks for every element whether its
 * value form fits the column of the same name. The remaining tests use no database; they walk the
 * groups of a record kind and check nesting, order, repeat counts and the elements that version
 * 4.05 leaves out.
 */
#include "exchange/transfer/TransferRecords.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "store/ChecklistCatalogue.h"
#include "support/TestDatabase.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

using namespace k4::exchange;
using k4::store::ChecklistCatalogue;

namespace {

const TransferRecordKind kKinds[] = {TransferRecordKind::Plant, TransferRecordKind::Maintenance};

// One column as Firebird's system tables describe it. The scale is zero or negative and counts
// decimal places, so type 8 with scale -2 is a whole number in storage that stands for a value
// with two decimals.
struct ColumnFacts {
    int type = 0; // RDB$FIELD_TYPE: 7/8/16 whole numbers, 37 VARCHAR, 261 BLOB
    int scale = 0;
    int subType = 0;
    // Counted in characters, not bytes, so a ten-character column gives 10 whatever its character
    // set.
    int length = 0;
    // True when either the column itself or the domain it is based on declares a default.
    bool hasDefault = false;
};

// Every column of a table as the database describes it.
std::map<QString, ColumnFacts> columnsOf(k4::db::Connection& connection, const QString& table) {
    // The name is matched exactly, including case, and a table that does not exist gives an empty
    // map, not an error.
    k4::db::Transaction transaction(connection);
    const auto data = k4::db::select(
        transaction,
        QStringLiteral(
            "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE, "
            "f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, "
            "IIF(rf.RDB$DEFAULT_SOURCE IS NULL AND f.RDB$DEFAULT_SOURCE IS NULL, 0, 1) "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = ?"),
        {table});
    std::map<QString, ColumnFacts> columns;
    // The braces fill ColumnFacts in declaration order, so the SELECT list, these indexes and the
    // struct's fields must stay in step. The TRIM in the query matters too: system names come
    // padded with blanks, and a padded key would never match an element name.
    for (int row = 0; row < data.rowCount(); ++row)
        columns[data.field(row, 0).asString()] = {data.field(row, 1).asInt(), data.field(row, 2).asInt(),
                                                  data.field(row, 3).asInt(), data.field(row, 4).asInt(),
                                                  data.field(row, 5).asBoolean()};
    return columns;
}

// Judges by storage type and scale, not by the declared SQL name. Type 8 with scale 0 fits Flag
// and WholeNumber, while the same type with scale -2 fits only Decimal.
bool fits(TransferValueForm form, const ColumnFacts& c) {
    const bool integral = c.type == 7 || c.type == 8 || c.type == 16;
    switch (form) {
    case TransferValueForm::Flag:
    case TransferValueForm::WholeNumber:
        return integral && c.scale == 0;
    case TransferValueForm::Decimal:
        // Firebird stores NUMERIC and DECIMAL as integers with a negative scale; types 10 and 27
        // are FLOAT and DOUBLE PRECISION.
        return (integral && c.scale < 0) || c.type == 10 || c.type == 27;
    case TransferValueForm::Date:
        // Dates are kept as text in the form 01.01.2000, which is exactly ten characters. A native
        // date column or a longer text column does not fit.
        return c.type == 37 && c.length == 10;
    case TransferValueForm::Text:
        // Type 14 is CHAR. A BLOB counts as text only with sub type 1; a binary one has sub type 0
        // and is refused.
        return c.type == 37 || c.type == 14 || (c.type == 261 && c.subType == 1);
    }
    // A form without a case above fits nothing, so an added form fails the test until it gets a
    // rule here.
    return false;
}

} // namespace

// Every element is a column of its group's table with a type that holds its
// value form; an element may be left out for a NULL column exactly when its
// column has no default (the number elements are always written).
TEST(TransferRecordsTest, EveryElementIsAColumnOfFittingType) {
    const k4::test::TestDatabase database;
    const auto connection = database.connectAdmin();
    // Keeps the columns already read across all groups and both kinds, so the system tables are
    // queried once per table.
    std::map<QString, std::map<QString, ColumnFacts>> tables;
    int checked = 0;
    for (TransferRecordKind kind : kKinds) {
        for (const TransferGroup* group : TransferRecords::groups(kind)) {
            const QString& table = group->table(kind);
            if (!tables.count(table))
                tables[table] = columnsOf(*connection, table);
            const auto& columns = tables[table];
            // An empty map means the name matched no table. Stopping here gives one clear message
            // instead of a missing column for every element of the group.
            ASSERT_FALSE(columns.empty()) << table.toStdString();
            for (const TransferElement& e : group->Elements) {
                const std::string where = (group->Name + '/' + e.Name + " in " + table).toStdString();
                if (kind == TransferRecordKind::Plant && e.EmptyInPlantExport)
                    continue; // written as an empty text, not from the column
                const auto column = columns.find(e.Name);
                // This has to be an ASSERT, because the checks below dereference the iterator.
                ASSERT_NE(column, columns.end()) << where;
                EXPECT_TRUE(fits(e.Form, column->second)) << where;
                // Elements marked Optional are exempt from the rule about defaults, and so is the
                // number element, since it is written in any case.
                if (!e.Optional && e.Name != group->NumberElement) {
                    EXPECT_EQ(e.AbsentWhenNull, !column->second.hasDefault) << where;
                }
                ++checked;
            }
        }
    }
    // Guards against a pass in which little or nothing was compared, for example if the groups
    // came back empty. The count runs over both kinds and leaves out the elements skipped above.
    EXPECT_GT(checked, 1000);
}

TEST(TransferRecordsTest, GroupsStandInRecordOrderWithTheirRepeatCounts) {
    // Lists the direct children of a parent as name, x and repeat count, so a group that may occur
    // 12 times ends in x12. An empty parent name asks for the groups directly below the root. The
    // list is not sorted, so a changed order fails just like a missing group.
    const auto names = [](TransferRecordKind kind, const QString& parent) {
        QStringList list;
        for (const TransferGroup* g : TransferRecords::children(kind, parent))
            list << QStringLiteral("%1x%2").arg(g->Name).arg(g->Occurrences);
        return list.join(' ').toStdString();
    };
    const auto joined = [](const QStringList& list) { return list.join(' ').toStdString(); };
    const QStringList plantRoot{"Anlage_Allgemeinx1",
                                "Anlage_Erlaubnisx1",
                                "Anlage_Vorklaerungx12",
                                "Anlage_Pumpenschachtx3",
                                "Anlage_Pufferbehaelterx1",
                                "Anlage_BiologischesVerfahrenx4",
                                "Anlage_WeitergehendeBehandlungx3",
                                "Anlage_Probenahmeschachtx1",
                                "Anlage_Einleitungx1",
                                "Anlage_Betreiberx1"};
    EXPECT_EQ(names(TransferRecordKind::Plant, {}), joined(plantRoot));
    // A maintenance record starts with the same ten groups as a plant record and adds four of its
    // own behind them. Its other groups hang below the plant group they belong to, as the next
    // checks show.
    EXPECT_EQ(names(TransferRecordKind::Maintenance, {}),
              joined(plantRoot + QStringList{"Wartung_Allgemeinx1", "Wartung_Probenahmex1",
                                             "Wartung_Sonstigesx1", "Wartung_Firmax1"}));
    EXPECT_EQ(names(TransferRecordKind::Plant, "Anlage_Vorklaerung"), "Anlage_VorklaerungBetreiberx1");
    EXPECT_EQ(names(TransferRecordKind::Maintenance, "Anlage_Vorklaerung"),
              "Anlage_VorklaerungBetreiberx1 Wartung_Vorklaerungx1");
    EXPECT_EQ(names(TransferRecordKind::Maintenance, "Anlage_BiologischesVerfahren"),
              "Wartung_BiologischesVerfahrenx1");
    EXPECT_EQ(names(TransferRecordKind::Maintenance, "Anlage_WeitergehendeBehandlung"),
              "Wartung_WeitergehendeBehandlungx1");
    // The path of a nested group names its parent between the root and itself and carries no
    // repeat index, although the parent can occur 12 times.
    EXPECT_EQ(
        TransferRecords::path(TransferRecordKind::Maintenance, TransferRecords::group(u"Wartung_Vorklaerung"))
            .toStdString(),
        "/TransferSatz_Wartung/Anlage_Vorklaerung/Wartung_Vorklaerung");
}

// The checklist part of each maintenance group is the catalogue's columns of
// its table, each once, whatever order the record gives them.
TEST(TransferRecordsTest, ChecklistElementsAreTheCataloguesColumns) {
    // Remembers which catalogue tables were reached, for the reverse check at the end: a catalogue
    // table that no maintenance group uses would otherwise go unnoticed.
    QSet<QString> tablesSeen;
    for (const TransferGroup* group : TransferRecords::groups(TransferRecordKind::Maintenance)) {
        QSet<QString> names;
        QStringList checklist;
        for (const TransferElement& e : group->Elements) {
            // Uniqueness is required among all elements of a group, not only those from the
            // checklist.
            EXPECT_FALSE(names.contains(e.Name))
                << e.Name.toStdString() << " twice in " << group->Name.toStdString();
            names.insert(e.Name);
            if (e.FromChecklist)
                checklist << e.Name;
        }
        QStringList catalogue = ChecklistCatalogue::columnNames(group->MaintenanceTable);
        // A group whose table has no catalogue columns gets only the duplicate check above.
        if (catalogue.isEmpty())
            continue;
        tablesSeen.insert(group->MaintenanceTable);
        // Sorted lists are compared instead of sets, so a name that one side gives twice still
        // shows up as a difference.
        checklist.sort();
        catalogue.sort();
        EXPECT_EQ(checklist.join(' ').toStdString(), catalogue.join(' ').toStdString())
            << group->Name.toStdString();
    }
    const QStringList catalogueTables = ChecklistCatalogue::tableNames();
    EXPECT_TRUE(tablesSeen == QSet<QString>(catalogueTables.begin(), catalogueTables.end()));
}

TEST(TransferRecordsTest, Version405LacksExactlyItsListOfOptionalElements) {
    const std::map<QString, QStringList> lacking{
        {"Anlage_Vorklaerung",
         {"EW", "Plaetze", "Mitarbeiter", "AbstandKKA", "AbstandEinleitung", "Nenngroesse"}},
        {"Wartung_Vorklaerung", {"AnzahlAngschlEinw"}},
        {"Anlage_Pumpenschacht", {"SchachtDN", "Pumpenleistung", "Pumpensumpfvolumen", "Pumpenlaufzeit"}},
        {"Anlage_Pufferbehaelter", {"PBSchachtDN", "PBPuffervolumen", "PBPumpenleistung"}},
        {"Anlage_BiologischesVerfahren",
         {"K2AnzahlStraenge",
          "K2Gesamtlaenge",
          "K3AnzahlStraenge",
          "K3Gesamtlaenge",
          "K5Oberflaeche",
          "K5Beettiefe",
          "K6Reaktorvolumen",
          "K6Membranflaeche",
          "K7Gesamtvolumen",
          "K7Oberflaeche",
          "K7Tiefe",
          "K8Oberflaeche",
          "K8Beettiefe",
          "K9Oberflaeche",
          "K9Beettiefe",
          "K10Volumen",
          "K10Ruecklaufverhaeltnis",
          "K12Reaktorvolumen",
          "K12SpezOberflaeche",
          "K12Oberflaeche",
          "K13Reaktorvolumen",
          "K13SpezOberflaeche",
          "K13Oberflaeche",
          "K15Reaktorvolumen",
          "K15TSGehalt",
          "K16Reaktorvolumen",
          "K16TSGehalt",
          "K16Austauschvolumen",
          "K17Reaktorvolumen",
          "K17SpezOberflaeche",
          "K17Oberflaeche"}},
        {"Wartung_BiologischesVerfahren",
         {"B_GetrMotor_ZS", "B_Beschickung_ZS", "B_BelKompressor_Kohle", "B_BelKompressor_ZS",
          "B_Filtereinheit_FiltZeit", "B_Filtereinheit_FiltLeist", "B_Filtereinheit_Permeabilitaet",
          "B_KlarwAbzug_ZS", "B_PumpeBetrStdZ_ZS", "B_Tauchbelueftung_ZS", "B_HebeKreis_ZS", "B_Ruecklauf_ZS",
          "B_SchlammRueckfRL_ZS", "B_VertSystem_Sickerleist"}},
        {"Anlage_WeitergehendeBehandlung",
         {"K1Volumen", "K1MaterialWert", "K2Volumen", "K4GesamtVolumen", "K4Oberflaeche", "K4Teichtiefe"}},
        {"Wartung_WeitergehendeBehandlung",
         {"F_Beschickung_ZS", "F_Rueckl_ZS", "P_Dosierpumpe_ZS", "H_UVLampe_ZS", "H_Beschickung_ZS"}},
        {"Anlage_Probenahmeschacht", {"ProbeNenndurchmesser"}},
        {"Anlage_Einleitung",
         {"K4K0GrundwGrabenAnzStraenge", "K4K0GrundwGrabenGesamtlaenge", "K4K1GrundwSchachtDurchm",
          "K4K1GrundwSchachtVersicker", "K4K2GrundwMuldeVersicker", "K1GesamtVolumen"}},
        {"Wartung_Probenahme",
         {"P_abfiltrierbareStoffe", "P_Faekalcoliform", "P_FaekalcoliformExponent", "B_Abwassertemperatur",
          "B_O2Gehalt", "B_Schlammvolumen", "B_TSGehalt", "B_Leitfaehigkeit", "B_pHWert"}},
        {"Wartung_Sonstiges",
         {"PS1_Pumpe_ZS", "PS2_Pumpe_ZS", "PS3_Pumpe_ZS", "PB_FoerdP_ZS", "SK_BeschPumpe_ZS",
          "SK_Fuellgrad_Sep", "SK_Fuellgrad_Komp", "SK_EntlSep_Monate", "SK_EntlKomp_Monate"}},
    };
    // Going through the maintenance kind reaches the plant groups too, because a maintenance
    // record contains them.
    for (const TransferGroup* group : TransferRecords::groups(TransferRecordKind::Maintenance)) {
        QStringList missing;
        const auto in405 = group->elements(TransferVersion::V405);
        for (const TransferElement* e : group->elements(TransferVersion::V406)) {
            // The search compares pointers, so both versions' lists must point at the same element
            // objects; a copy with the same name would count as missing.
            if (std::find(in405.begin(), in405.end(), e) != in405.end())
                continue;
            missing << e->Name;
            // So a 4.05 record still satisfies the 4.06 schema.
            EXPECT_TRUE(e->Optional) << e->Name.toStdString();
        }
        const auto expected = lacking.find(group->Name);
        // Names are joined in the order of the 4.06 list, so each list above has to keep that
        // order. A group without an entry there must lack nothing in 4.05.
        EXPECT_EQ(missing.join(' ').toStdString(),
                  (expected == lacking.end() ? QStringList() : expected->second).join(' ').toStdString())
            << group->Name.toStdString();
    }
}
