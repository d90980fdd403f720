#pragma once

namespace k4::core {
class TfrmMain;
}

namespace k4::exchange {

// Hands the data exchange's operations to the earlier folders at start-up:
// the plant export behind the plant window's "E&xport" and the search window
// (command "&Suche...").
void RegisterExchangeModule(core::TfrmMain& main);

} // namespace k4::exchange
