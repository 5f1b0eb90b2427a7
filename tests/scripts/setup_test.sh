#!/usr/bin/env bash
# scripts/setup.sh as a user without root and without sudo: on this machine,
# where the build has everything it needs, it prints nothing and succeeds;
# with a package missing it names the apt-get line and fails, installing
# nothing. The user is nobody, whose PATH holds no sudo.
set -euo pipefail
setup=$1
command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ] || { echo "setup_test: needs root and setpriv"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "setup_test: $*" >&2; exit 1; }
# A clone may lie in a folder only its owner can enter (mktemp -d): nobody
# runs a copy of the script.
cp "$setup" "$work/setup.sh" && chmod 755 "$work/setup.sh"
setup=$work/setup.sh

path=/usr/bin:/bin
[ ! -e /usr/bin/sudo ] && [ ! -e /bin/sudo ] || {
  # Only the tools setup.sh uses, so that sudo is not among them.
  mkdir "$work/bin"
  for tool in bash dpkg-query grep id env; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  path=$work/bin
}
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work" PATH="$1" "${@:2}"; }

# Every option on the complete machine: silent, status 0.
for options in "" --fuzz --bench --screenshots; do
  status=0
  # shellcheck disable=SC2086
  as_nobody "$path" bash "$setup" $options > "$work/out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "setup.sh $options as nobody: status $status: $(cat "$work/out")"
  [ ! -s "$work/out" ] || fail "setup.sh $options as nobody printed: $(cat "$work/out")"
done

# A package missing: a dpkg-query that knows none of the Qt ones.
mkdir -p "$work/fake"
cat > "$work/fake/dpkg-query" <<'FAKE'
#!/bin/bash
case "${@: -1}" in qt6-*) exit 1 ;; esac
exec /usr/bin/dpkg-query "$@"
FAKE
chmod 755 "$work/fake/dpkg-query"
status=0
as_nobody "$work/fake:$path" bash "$setup" > "$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a missing package as nobody gave status $status"
grep -q '^  apt-get update && apt-get install --no-install-recommends qt6-base-dev qt6-charts-dev qt6-svg-dev$' "$work/out" ||
  fail "no apt-get line for the missing packages: $(cat "$work/out")"
echo "setup_test: ok"
