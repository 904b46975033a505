// The key-help overlay.
#pragma once

namespace morbane {

// Shows the help, waits for one key (left in KeyText) and wipes the help again.
void ShowHelp();

}  // namespace morbane
