/*
 * Calls the four registration functions one after another on the same main window: core, plants,
 * maintenance, then data exchange.
 */
#include "ProgramParts.h"

#include "ExchangeModule.h"

#include "core/CoreWindowRegistration.h"
#include "maintenance/uFormWartungen.h"
#include "plants/uFormAnlagen.h"

namespace k4::exchange {

void RegisterProgramParts(core::TfrmMain& main) {
    core::RegisterCoreWindows(main);
    plants::RegisterPlantWindows(main);
    maintenance::RegisterMaintenanceWindows(main);
    RegisterExchangeModule(main);
}

} // namespace k4::exchange
