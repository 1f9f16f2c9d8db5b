#!/usr/bin/env bash
# The short fuzz run of the test command: 45 s in one process (see run.sh).
exec "$(dirname "$0")/run.sh" 45 1
