#pragma once

// Opens a console of the process's own and points standard output and error
// at it, for a run under a debugger without a parent console.
void OpenDebugConsole();
