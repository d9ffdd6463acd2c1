#!/usr/bin/env bash
# mandoc's linter over a manual page (a file, or - for standard input): any message fails,
# except two that say nothing about the page: the set .Os (without it groff's header says
# "BSD"), and a page in SEE ALSO that this machine has not installed.
set -uo pipefail
page="${1:?usage: $0 FILE|-}"
messages="$(mandoc -Tlint -Wall "$page" 2>&1 |
  grep -v -e 'STYLE: operating system explicitly specified' \
          -e 'STYLE: referenced manual not found' \
          -e 'outdated mandoc.db')"
if [ -n "$messages" ]; then
  echo "$messages" >&2
  exit 1
fi
