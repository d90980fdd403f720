/*
 * Supplies the CREATE INDEX statement for tblanl_vk over AnlID and VKNummer, paired with the index
 * name.
 */
#include "PlantPartIndexes.h"

namespace k4::store {

std::vector<SchemaStatement> PlantPartIndexStatements() {
    return {
        {.sql = QStringLiteral(
             R"(CREATE INDEX "tblanl_vk_AnlID_VKNummer" ON "tblanl_vk" ("AnlID", "VKNummer"))"),
         .createdIndex = QStringLiteral("tblanl_vk_AnlID_VKNummer")},
    };
}

} // namespace k4::store
