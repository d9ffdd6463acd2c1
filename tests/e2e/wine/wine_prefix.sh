#!/usr/bin/env bash
# The wine prefix of the Windows tests: made once (wineboot -i takes some seconds), its
# server started persistent for all of them and ended after them.
# Usage: wine_prefix.sh start|stop PREFIX
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "wine is not installed: the Windows tests will skip"
  exit 0
fi
case $action in
  start)
    # The server writes the registry only now and then: a mark of its own says that
    # wineboot has finished.
    ready="$WINEPREFIX/pelu-prefix-ready"
    if [ ! -f "$ready" ]; then
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINEPREFIX"
    fi
    # Detached, and holding none of ctest's pipes. One that runs already for the prefix
    # (from a run that was cut short) makes this one give up, and serves as well.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    if [ ! -f "$ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1
      touch "$ready"
    fi
    ;;
  stop)
    if [ -d "$WINEPREFIX" ]; then
      wineserver -k || true
    fi
    ;;
  *)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
