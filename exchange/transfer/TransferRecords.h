#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace k4::exchange {

// The records of a transfer list: the plant record and the maintenance record,
// each a tree of element groups whose leaf elements carry one column each. This
// table is the one list of those elements; the plant export, the import
// mappings, the legacy export and the transfer schema all read it.

enum class TransferRecordKind { Plant, Maintenance };

// 4.06 is the version this program writes and imports; 4.05 maintenance
// records come from the legacy export and lack the elements marked NotIn405.
enum class TransferVersion { V405, V406 };

enum class TransferValueForm {
    Flag,        // "0" or "1"
    WholeNumber, // decimal digits, -1 included
    Decimal,     // a number with a point as decimal separator
    Date,        // "dd.mm.yyyy"; "01.01.2000" is no date
    Text,        // free text, escaped by the writer
};

struct TransferElement {
    QString Name; // the element's name, which is also its column's name
    TransferValueForm Form = TransferValueForm::Text;
    int ExportDecimals = -1; // decimals the plant export writes; -1: the general form
    bool Optional = false;   // may be absent or empty; the import then leaves its column out
    // The column has no default, so a writer leaves the element out when the
    // column is NULL; the record is still well-formed without it.
    bool AbsentWhenNull = false;
    bool EmptyAllowed = false;       // a date that may be written empty
    bool NotIn405 = false;           // version 4.05 records lack it
    bool EmptyInPlantExport = false; // the plant export writes it empty, never from a column
    bool FromChecklist = false;      // a check box or entry cell of the checklist catalogue

    bool mayBeAbsent() const { return Optional || AbsentWhenNull; }
    bool mayBeEmpty() const { return Optional || EmptyAllowed || Form == TransferValueForm::Text; }
};

struct TransferGroup {
    QString Name;
    QString Parent;      // empty: directly below the record's root
    int Occurrences = 1; // per occurrence of the parent
    // The sub key of a repeated group's row ("VKNummer"), also carried by the
    // maintenance groups nested in it; empty for single groups.
    QString NumberElement;
    bool MaintenanceOnly = false;
    // The plant export leaves the group out when its row is missing.
    bool MayBeMissing = false;
    QString PlantTable;       // the table of the group in a plant record
    QString MaintenanceTable; // the table of the group in a maintenance record
    std::vector<TransferElement> Elements;

    bool inRecord(TransferRecordKind kind) const {
        return kind == TransferRecordKind::Maintenance || !MaintenanceOnly;
    }
    const QString& table(TransferRecordKind kind) const {
        return kind == TransferRecordKind::Plant ? PlantTable : MaintenanceTable;
    }
    // nullptr when the group has no element of that name (letter case counts).
    const TransferElement* element(QStringView name) const;
    // The elements a record of that version carries, in order.
    std::vector<const TransferElement*> elements(TransferVersion version) const;
};

class TransferRecords {
public:
    static QString rootName(TransferRecordKind kind);    // "TransferSatz_Anlage", "TransferSatz_Wartung"
    static QString versionText(TransferVersion version); // "4.05", "4.06"
    static QString versionElementName();                 // "Version", the root's first child
    static QString listRootName();                       // "TransferListe"

    // Every group once, in the order of a maintenance record: each group
    // before the groups nested in it.
    static const std::vector<TransferGroup>& groups();
    // The groups of one record kind in that order.
    static std::vector<const TransferGroup*> groups(TransferRecordKind kind);
    // The groups directly below a parent group (empty name: the root), in order.
    static std::vector<const TransferGroup*> children(TransferRecordKind kind, QStringView parent);
    // Throws std::out_of_range for an unknown name.
    static const TransferGroup& group(QStringView name);
    // "/TransferSatz_Wartung/Anlage_Vorklaerung/Wartung_Vorklaerung"
    static QString path(TransferRecordKind kind, const TransferGroup& group);
};

} // namespace k4::exchange
