#include "MaintenanceStartup.h"

#include "uReportR10.h"

namespace k4::maintenance {

void RegisterMaintenanceModule() {
    InstallReportLayouts();
}

} // namespace k4::maintenance
