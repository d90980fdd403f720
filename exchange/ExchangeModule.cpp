#include "ExchangeModule.h"

#include "uTransvoys_Klarion4.h"

#include "core/uPlantExport.h"

namespace k4::exchange {

void RegisterExchangeModule(core::TfrmMain&) {
    core::RegisterPlantExport([](const core::PlantExportIds& plants) { QuickExport(0, plants); });
}

} // namespace k4::exchange
