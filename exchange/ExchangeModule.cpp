#include "ExchangeModule.h"

#include "uTransvoys_Klarion4.h"

#include "core/uPlantExport.h"

namespace k4::exchange {

void RegisterExchangeModule(TfrmMain&) {
    RegisterPlantExport([](const PlantExportIds& plants) { QuickExport(0, plants); });
}

} // namespace k4::exchange
