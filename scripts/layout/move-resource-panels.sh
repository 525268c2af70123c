#!/usr/bin/env bash
# Moves the editor's resource panels into one folder per kind family (see move-resource-panels.py).
# Run from the repository root; a second run changes nothing.
set -euo pipefail
exec python3 "$(dirname "$0")/move-resource-panels.py" "$@"
