#include "core/uCoreWindows.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "exchange/ExchangeModule.h"
#include "maintenance/ProtocolLayouts.h"
#include "maintenance/uFormWartungen.h"
#include "plants/uFormAnlagen.h"

#include "platform/ui/DesktopServices.h"
#include "platform/ui/ProgramSession.h"

namespace {

// The one place where the program's folders hand their child windows,
// operations and commands to the main window: each folder that has windows
// adds its registration function here (plants, maintenance, exchange, and
// the core's own settings, data-lock and about windows).
void RegisterWindows(k4::core::TfrmMain& main) {
    k4::core::RegisterCoreWindows(main);
    k4::plants::RegisterPlantWindows(main);
    k4::maintenance::RegisterMaintenanceWindows(main);
    k4::exchange::RegisterExchangeModule(main);
}

} // namespace

int main(int argc, char** argv) {
    // When the session ends, the windows close in order, as if the user closed them.
    const k4::ui::ProgramSession session(argc, argv, QStringLiteral("Klarion4"),
                                         std::make_unique<k4::ui::DesktopServices>(&k4::core::RunDialog));
    k4::maintenance::InstallReportLayouts();
    return k4::core::ProgramEntry(&RegisterWindows);
}
