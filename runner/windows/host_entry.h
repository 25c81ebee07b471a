#pragma once

// The whole run of the program: console, COM, the main window and the
// message loop. Returns the process exit code: 0 after a normal run, 1 when
// the main window cannot be created.
int RunHost();
