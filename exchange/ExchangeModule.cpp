#include "ExchangeModule.h"

#include "uFormSuche.h"
#include "uTransvoys_Klarion4.h"

#include "core/uPlantExport.h"

namespace k4::exchange {

void RegisterExchangeModule(core::TfrmMain& main) {
    core::RegisterPlantExport([](const core::PlantExportIds& plants) { QuickExport(0, plants); });
    RegisterSearchWindow(main);
}

} // namespace k4::exchange
