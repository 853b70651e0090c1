# Loaded by Orca from its preferences folder at start: its debug log written line by line,
# so that the test reads what Orca has spoken as soon as it has spoken it.
from orca import debug

if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
