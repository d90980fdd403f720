/*
 * Installs the report layouts, then hands the core the catalogue's column-name function to call.
 */
#include "MaintenanceStartup.h"

#include "ChecklistCatalogue.h"
#include "uReportR10.h"

#include "core/uChecklistColumns.h"

namespace k4::maintenance {

void RegisterMaintenanceModule() {
    InstallReportLayouts();
    RegisterChecklistColumns(&ChecklistCatalogue::columnNames);
}

} // namespace k4::maintenance
