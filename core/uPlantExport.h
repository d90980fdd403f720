#pragma once

// The plant export lives in the data-exchange folder, after the plant window's
// folder; the exchange registers it here at start-up and the plant window's
// "E&xport" calls it through this hook.

#include <functional>
#include <vector>

// The plants to export, in order: each entry the plant's AnlID, then its
// KundenID when the caller knows it.
using PlantExportIds = std::vector<std::vector<int>>;
using PlantExportFunction = std::function<void(const PlantExportIds&)>;

// Replaces the registered export; an empty function removes it.
void RegisterPlantExport(PlantExportFunction exporter);
bool PlantExportRegistered();
// Runs the registered export (it asks for the file and reports on its own);
// false when none is registered.
bool ExportPlants(const PlantExportIds& plants);
