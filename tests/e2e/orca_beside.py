#!/usr/bin/python3
"""Orca as installed, beside other Orcas of the same user.

Each test runs an Orca of its own on a private session bus. The installed
launcher refuses to start while any other Orca of the user runs (the user's
own, another test's), and with --replace kills them all: it looks for them by
process name, across every bus. This runs the launcher's main() with that
search finding none. The arguments are Orca's own.
"""
import runpy
import sys

launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.argv[0] = "/usr/bin/orca"
sys.exit(launcher["main"]())
