#include "ExchangeModule.h"

#include "uFormAuswertung.h"
#include "uFormSuche.h"
#include "uTransvoys_Klarion4.h"

#include "core/uPlantExport.h"

namespace k4::exchange {

void RegisterExchangeModule(core::TfrmMain& main) {
    core::RegisterPlantExport([](const core::PlantExportIds& plants) { QuickExport(0, plants); });
    RegisterSearchWindow(main);
    RegisterEvaluationWindow(main);
}

} // namespace k4::exchange
