#!/usr/bin/env bash
# cmake --install of the build, staged under a temporary folder: velk, the
# window, the manual page, the bash completion, the desktop file and its icon
# land where a Debian desktop looks for them, and the installed velk runs.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/velk > "$work/log" 2>&1 || fail "install failed: $(cat "$work/log")"
root=$work/stage/opt/velk
files=(bin/velk share/man/man1/velk.1 share/bash-completion/completions/velk)
if grep -q '^VELK_BUILD_QT:BOOL=ON' "$build/CMakeCache.txt" && [ -e "$build/shell/qt/velkarion" ]; then
  files+=(bin/velkarion share/applications/velkarion.desktop share/icons/hicolor/scalable/apps/velkarion.svg
          share/velkarion/help.html)
fi
for f in "${files[@]}"; do
  [ -s "$root/$f" ] || fail "missing $f"
done
[ -x "$root/bin/velk" ] || fail "velk is not executable"
"$root/bin/velk" --version | grep -q '^velk ' || fail "the installed velk does not run"
# The desktop file starts the installed window by name and names its icon.
if [ -e "$root/share/applications/velkarion.desktop" ]; then
  grep -qx 'Exec=velkarion %f' "$root/share/applications/velkarion.desktop" || fail "desktop file: no Exec=velkarion"
  grep -qx 'Icon=velkarion' "$root/share/applications/velkarion.desktop" || fail "desktop file: no Icon=velkarion"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/velkarion.desktop" || fail "desktop file not valid"
  fi
fi
# The page reads as an installed one and the completion loads in bash.
MANPATH="$root/share/man" man -w velk | grep -q "^$root/share/man/man1/velk.1" || fail "man does not find the page"
bash -c "source '$root/share/bash-completion/completions/velk' && complete -p velk" | grep -q '_velk' ||
  fail "the completion does not load"
echo "install_test: ok"
