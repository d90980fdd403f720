/*
 * Hands the plant export, the search, import and evaluation windows to the main window; the export
 * and the import go in as lambdas, the other two through their own register functions.
 */
#include "ExchangeModule.h"

#include "exchange/evaluation/uFormAuswertung.h"
#include "exchange/export/uTransvoys_Klarion4.h"
#include "exchange/import/uFormImport.h"
#include "exchange/search/uFormSuche.h"

#include "core/ChildWindows.h"
#include "core/uMain.h"

namespace k4::exchange {

void RegisterExchangeModule(core::TfrmMain& main) {
    main.RegisterPlantExport([](const core::PlantExportIds& plants) { QuickExport(0, plants); });
    RegisterSearchWindow(main);
    main.RegisterChildWindow(core::ChildWindow::Import,
                             [](core::TfrmMain& owner) { return new TfrmImport(owner); });
    RegisterEvaluationWindow(main);
}

} // namespace k4::exchange
