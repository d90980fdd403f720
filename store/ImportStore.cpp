/*
 * Repairs association codes by running one conditional UPDATE for each map entry and adding up the
 * affected rows.
 */
#include "ImportStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

// For a plant without a permit row the subselect is empty, so NOT IN holds and the code is
// replaced.
const QString kReplaceCode =
    QStringLiteral("UPDATE \"tblanl_vk\" anl_vk SET anl_vk.\"DefVerbaendeID\" = ? "
                   "WHERE anl_vk.\"DefVerbaendeID\" = ? AND anl_vk.\"DefVerbaendeID\" NOT IN ("
                   "SELECT def_verbaende.\"DefVerbaendeID\" FROM \"tbldef_verbaende\" def_verbaende "
                   "JOIN \"tblanl_erlaubnis\" anl_erlaubnis "
                   "ON anl_erlaubnis.\"DefBundeslaenderID\" = def_verbaende.\"DefBundeslaenderID\" "
                   "WHERE anl_erlaubnis.\"AnlID\" = anl_vk.\"AnlID\")");

} // namespace

int ImportStore::replaceOldAssociationCodes(db::Transaction& transaction, const std::map<int, int>& codeMap) {
    db::Query replace(transaction, kReplaceCode);
    int changed = 0;
    // Entries run in ascending code order. With 5 to 9 and 9 to 12, a row moved to 9 stays there
    // if 9 belongs to its plant's state.
    for (const auto& [code, id] : codeMap) {
        replace.run({id, code});
        changed += static_cast<int>(replace.rowsAffected());
    }
    return changed;
}

} // namespace k4::store
