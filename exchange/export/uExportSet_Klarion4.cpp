/*
 * Builds the node tree for one plant from the record tables. The constructor makes itself the root
 * container with the version element and adds one node per top group; groupNode turns a group into
 * a SELECT on its table and calls itself for the nested groups. No plant data is read here: the
 * queries run when WriteXml walks the finished tree.
 */
#include "uExportSet_Klarion4.h"

#include "exchange/transfer/TransferRecords.h"

#include "platform/db/Connection.h"

#include <stdexcept>

namespace k4::exchange {

namespace {

constexpr int kPlantExportPrecision = 6;

// The node of one group with the nodes of its nested groups.
std::unique_ptr<TExportSet> groupNode(const TransferGroup& group, int anlId) {
    auto node = std::make_unique<TExportSet>();
    node->ElementName = group.Name;
    QStringList columns;
    for (const TransferElement* e : group.elements(TransferVersion::V406)) {
        const QString name = db::quoteIdentifier(e->Name);
        // A constant '' in place of the column keeps the element in the file, empty, without
        // reading the stored value.
        columns << (e->EmptyInPlantExport ? QStringLiteral("'' AS ") + name : name);
        if (e->ExportDecimals >= 0)
            node->AddFloatFormat(e->Name, kPlantExportPrecision, e->ExportDecimals);
    }
    node->SelectSql = QStringLiteral("SELECT %1 FROM %2 WHERE \"AnlID\" = ?")
                          .arg(columns.join(QStringLiteral(", ")), db::quoteIdentifier(group.PlantTable));
    if (!group.NumberElement.isEmpty())
        node->SelectSql += QStringLiteral(" ORDER BY ") +
                           db::unindexed(db::quoteIdentifier(group.NumberElement)) + QStringLiteral(" ASC");
    // Fills the one "?" of the SELECT. Nested groups are selected by the same plant id, not
    // through a column of the parent's row.
    node->SelectParams = {anlId};
    for (const TransferGroup* child : TransferRecords::children(TransferRecordKind::Plant, group.Name))
        node->AddChild(groupNode(*child, anlId));
    return node;
}

} // namespace

TExportSet_Klarion4::TExportSet_Klarion4(unsigned char kind, const std::vector<int>& ids) {
    if (kind != 0 || ids.empty())
        throw std::invalid_argument("TExportSet_Klarion4: kind 0 and a plant id");
    ElementName = TransferRecords::rootName(TransferRecordKind::Plant);
    StaticXml = QLatin1Char('<') + TransferRecords::versionElementName() + QLatin1Char('>') +
                TransferRecords::versionText(TransferVersion::V406) + QLatin1String("</") +
                TransferRecords::versionElementName() + QLatin1Char('>');
    for (const TransferGroup* group : TransferRecords::children(TransferRecordKind::Plant, {}))
        AddChild(groupNode(*group, ids.front()));
}

} // namespace k4::exchange
