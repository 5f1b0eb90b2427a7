#!/usr/bin/env bash
# The manual page of velk: man reads it without a warning, and it names
# every command the program lists, with its arguments.
set -euo pipefail
velk=$1
page=$2
fail() { echo "velk_manual: $*" >&2; exit 1; }

warnings=$(MANWIDTH=200 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
grep -q '^NAME' <<<"$text" || fail "no NAME section"
while read -r usage; do
  grep -qF -- "$usage" <<<"$text" || fail "the page does not name '$usage' (add it under COMMANDS)"
done < <("$velk" --commands)
echo "velk_manual: ok"
