#include "ExchangeModule.h"

#include "uFormAuswertung.h"
#include "uFormImport.h"
#include "uFormSuche.h"
#include "uTransvoys_Klarion4.h"

#include "core/uChildWindows.h"
#include "core/uMain.h"
#include "core/uPlantExport.h"

namespace k4::exchange {

void RegisterExchangeModule(core::TfrmMain& main) {
    core::RegisterPlantExport([](const core::PlantExportIds& plants) { QuickExport(0, plants); });
    RegisterSearchWindow(main);
    main.RegisterChildWindow(core::ChildWindow::Import,
                             [](core::TfrmMain& owner) { return new TfrmImport(owner); });
    RegisterEvaluationWindow(main);
}

} // namespace k4::exchange
