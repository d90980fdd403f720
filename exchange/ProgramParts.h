#pragma once

namespace k4::core {
class TfrmMain;
}

namespace k4::exchange {

// The one start-up registration table of Klarion4: every folder that hands
// windows, commands or operations to the main window registers them here,
// with the new main window and before anything is shown (the core's own
// windows and commands, the plant window and its plant creation, the
// maintenance window, the data exchange's windows and plant export).
// Klarion4's main() and the session tests' double of it both use it.
void RegisterProgramParts(core::TfrmMain& main);

} // namespace k4::exchange
