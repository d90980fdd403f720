#include "uPlantExport.h"

namespace k4::core {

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
    const PlantExportFunction exporter = registeredExport();
    if (!exporter)
        return false;
    exporter(plants);
    return true;
}

} // namespace k4::core
