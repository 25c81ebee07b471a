#!/usr/bin/python3
"""Starts Debian's Orca with its debug log written line by line (Orca leaves
the file to the buffer, so a test reading it would see nothing until Orca
exits) and with the silent speech server beside this file.

Usage: run_orca.py LOG_FILE PREFS_DIR"""
import os
import runpy
import sys

log_file, prefs_dir = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orca import debug, settings  # noqa: E402

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log_file, "w", buffering=1)
settings.speechServerFactory = "silent_speech"
settings.speechFactoryModules = ["silent_speech"]
settings.speechServerInfo = None

# Orca's own launcher, without its --debug-file (the log is open already).
sys.argv = ["orca", "--user-prefs", prefs_dir]
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
main = launcher["main"]
# Every test has a session bus of its own: an Orca of another test on
# another bus is no rival to this one.
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
