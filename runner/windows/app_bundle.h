#pragma once

#include <string>

// Where the UI engine finds the application logic, its assets and its entry
// routine. The paths are relative to the folder that holds the executable;
// the engine resolves them.
struct AppBundle {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  // Empty: the engine runs the application's default entry routine.
  std::string entryRoutine;
};
