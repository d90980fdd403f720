/*
 * Keeps one replaceable export function for the whole process and runs it on request.
 */
#include "uPlantExport.h"

namespace {

PlantExportFunction& registeredExport() {
    static PlantExportFunction exporter;
    return exporter;
}

} // namespace

void RegisterPlantExport(PlantExportFunction exporter) {
    registeredExport() = std::move(exporter);
}

bool PlantExportRegistered() {
    return static_cast<bool>(registeredExport());
}

bool ExportPlants(const PlantExportIds& plants) {
    // The copy stays valid even if the export registers a replacement while running.
    const PlantExportFunction exporter = registeredExport();
    if (!exporter)
        return false;
    exporter(plants);
    return true;
}
