#include <windows.h>

#include "host_entry.h"

// The parameters are not used: the command line is read again as a whole,
// and the window always opens in its normal state.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  return RunHost();
}
