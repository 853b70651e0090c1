#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, quietly and without Wine's offers
# to install its browser and .NET stand-ins (which would stop a test waiting for a click).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
