#pragma once

namespace k4::core {
class TfrmMain;
}

namespace k4::exchange {

// Hands the data exchange's operations to the earlier folders at start-up:
// the plant export behind the plant window's "E&xport", the search window
// (command "&Suche..."), the evaluation chart (command "&Anlagenspezifische
// Entwicklung") and the import window behind the main window's import command.
void RegisterExchangeModule(core::TfrmMain& main);

} // namespace k4::exchange
