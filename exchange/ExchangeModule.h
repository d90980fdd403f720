#pragma once

class TfrmMain;

namespace k4::exchange {

// Hands the data exchange's operations to the earlier folders at start-up:
// the plant export behind the plant window's "E&xport".
void RegisterExchangeModule(TfrmMain& main);

} // namespace k4::exchange
