#pragma once

namespace k4::maintenance {

// What the maintenance part of the program registers with the application
// core when the program starts.
void RegisterMaintenanceModule();

} // namespace k4::maintenance
