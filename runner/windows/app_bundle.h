#pragma once

#include <string>
#include <vector>

// Where the UI engine finds the application logic and its assets, and what
// it hands to the application's entry routine. The paths are relative to
// the folder that holds the executable; the engine resolves them.
struct AppBundle {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  // Empty: the engine runs the application's default entry routine.
  std::string entryRoutine;
  // UTF-8, in command-line order.
  std::vector<std::string> entryArguments;
};
