#!/usr/bin/env bash
# Runs every ```sh block of README.md and then of the user's guides in docs/
# it links to, in order, in one bash, as a user pastes them after
# scripts/run.sh: in a copy of the repository's files whose build/
# is the build under test, with a home of its own and nothing else on PATH
# than the system's, so velk is found only the way the README says.
#   README.md conventions the test relies on:
#   - a block that can not run here has, on the line before its fence, an
#     HTML comment saying why: <!-- not run: needs Slurm -->
#   - in a block with lines starting "$ ", those lines (and the lines after
#     them that start with a blank) are the commands; the other lines are
#     what they print, and must be what they print.
# Any command that fails stops the run and names its block.
set -euo pipefail
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/velkarion
mkdir -p "$copy" "$work/home"
fail() { echo "readme_blocks: $*" >&2; exit 1; }

# The repository's files as a fresh clone has them (and the ones not yet
# committed), without any build folder.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    (cd "$source" && xargs -0 tar -cf - --no-recursion --ignore-failed-read 2>/dev/null) | tar -xf - -C "$copy"
else
  (cd "$source" && tar -cf - --exclude='./build*' .) | tar -xf - -C "$copy"
fi
ln -s "$build" "$copy/build"

# The blocks as one script: a marker before each, commands only.
guides="data-files learning experiments tuning commands reliability performance"
/usr/bin/python3 - "$copy/README.md" $(for g in $guides; do echo "$copy/docs/$g.md"; done) > "$work/blocks.sh" <<'EXTRACT'
import os, re, shlex, sys
out = []
for document in sys.argv[1:]:
  name = os.path.relpath(document, os.path.dirname(sys.argv[1]))
  lines = open(document, encoding='utf-8').read().split('\n')
  i, number = 0, 0
  while i < len(lines):
    if lines[i].strip() != '```sh':
        i += 1
        continue
    start = i + 1
    end = start
    while lines[end].strip() != '```':
        end += 1
    body = lines[start:end]
    previous = lines[i - 1].strip() if i > 0 else ''
    number += 1
    where = f'block {number} ({name} line {start})'
    i = end + 1
    if re.match(r'<!--\s*not run:', previous):
        out.append(f'echo {shlex.quote("skipped " + where + ": " + previous)}')
        continue
    out.append(f'block={shlex.quote(where)}')
    if any(l.startswith('$ ') for l in body):
        command, shown = [], []
        def flush():
            if command:
                out.append('expected=' + shlex.quote('\n'.join(shown)))
                out.append('got=$(' + '\n'.join(command) + ')')
                out.append('[ "$got" = "$expected" ] || { printf "%s printed:\\n%s\\ninstead of:\\n%s\\n" "$block" "$got" "$expected" >&2; exit 1; }')
        for l in body:
            if l.startswith('$ '):
                flush()
                command, shown = [l[2:]], []
            elif command and l.startswith((' ', '\t')) and not shown:
                command.append(l)
            else:
                shown.append(l)
        flush()
    else:
        out.extend(body)
print('\n'.join(out))
EXTRACT

cd "$copy"
status=0
env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=dumb \
  bash -c 'set -eo pipefail; block=; trap '\''echo "readme_blocks: $block failed" >&2'\'' ERR; source "$1"' \
  bash "$work/blocks.sh" > "$work/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -40 "$work/out.txt" >&2
  fail "a README command block failed (status $status)"
fi
grep '^skipped ' "$work/out.txt" || true
echo "readme_blocks: ok"
