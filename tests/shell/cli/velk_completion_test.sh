#!/usr/bin/env bash
# The bash completion of velk, called as bash would call it: options, every
# command word velk --commands lists, the choices, files by extension.
set -euo pipefail
velk=$1
completion=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir data
touch data/iris.net data/iris.csv data/iris.tes data/notes.txt data/iris.sav out.out
# shellcheck source=/dev/null
source "$completion"

fail() { echo "velk_completion: $*" >&2; exit 1; }

# Completes the words "$@" (the last one being typed); the candidates, one a line.
complete_words() {
  COMP_WORDS=("$velk" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _velk
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "for [$*]: expected [$expected], got [$got]"
}

expect $'--json' --j
expect $'-c' -c
first_words=$(complete_words -c "")
while read -r usage; do
  word=${usage%% *}
  grep -qx -- "$word" <<<"$first_words" || fail "the command word '$word' is not completed"
done < <("$velk" --commands)
expect $'create' -c cr
expect $'mode velk1 \nmode velk2 ' -c '"mode v'
expect $'train; measure euclidian ' -c '"train; measure eu'
expect $'setup load \nsetup save ' -c '"setup '
expect $'create data/' -c '"create da'
expect $'create data/iris.csv \ncreate data/iris.net ' -c '"create data/'
expect $'test data/iris.csv \ntest data/iris.tes ' -c '"test data/'
expect $'test data/iris.tes out.out ' -c '"test data/iris.tes o'
expect $'load data/iris.sav ' -c '"load data/'
expect $'help seed \nhelp setup ' -c '"help se'
expect $'history test \nhistory train ' -c '"history t'
expect '' -c '"train no'
expect '' -c 'create da'  # without the quote the next shell word is no longer -c's
[ -n "$(complete_words -f "")" ] || fail "-f completes no file"
# At a real prompt: inside the quote of -c a single match leaves the quote
# open, so the next command is still velk's. A stand-in velk on PATH prints
# its arguments (and asks the real one for --commands and --file-kinds).
mkdir bin
cat > bin/velk <<STANDIN
#!/bin/bash
case "\$1" in --commands|--file-kinds) exec "$velk" "\$1" ;; esac
printf '<%s>' "\$@"; echo
STANDIN
chmod +x bin/velk
typed=$(PATH="$work/bin:/usr/bin:/bin" /usr/bin/python3 - "$completion" <<'DRIVE'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(PS1='$ ', TERM='dumb', INPUTRC='/dev/null')
    os.execv('/bin/bash', ['bash', '--norc', '--noprofile', '-i'])
def read(seconds):
    out, end = b'', time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                out += os.read(fd, 4096)
            except OSError:
                break
    return out
read(1)
os.write(fd, b'source ' + sys.argv[1].encode() + b'\n'); read(1)
os.write(fd, b'velk -c "create data/iris.n\t'); read(1)
os.write(fd, b'; train"\n')
out = read(2)
os.write(fd, b'exit\n'); read(0.5)
sys.stdout.write(out.decode(errors='replace'))
DRIVE
)
grep -qF '<-c><create data/iris.net ; train>' <<<"$typed" || fail "the quote of -c was closed: $typed"
echo "velk_completion: ok"
