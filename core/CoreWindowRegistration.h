#pragma once

namespace k4::core {

class TfrmMain;

// Hands the core's own windows and commands to the main window: the
// settings, data-lock and about windows, the system report, the plant-type
// evaluation and the update check.
void RegisterCoreWindows(TfrmMain& main);

} // namespace k4::core
