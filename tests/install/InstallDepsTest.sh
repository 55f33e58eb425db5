#!/usr/bin/env bash
# tools/install-deps on a machine that lacks packages, with apt-get, dpkg-query, id and sudo
# stood in for: as root it runs apt-get itself, as a user through sudo, and as a user without
# sudo it stops with one line saying what it needs.
# Usage: InstallDepsTest.sh INSTALL_DEPS
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# CASE UID WITH_SUDO: runs the script with a stand-in bin folder; its output in $tmp/CASE.
run() {
    local name=$1 uid=$2 sudo=$3 bin=$tmp/$1/bin
    mkdir -p "$bin"
    ln -s "$(command -v grep)" "$bin/grep"
    printf '#!%s\necho %s\n' "$BASH" "$uid" >"$bin/id"
    printf '#!%s\nexit 1\n' "$BASH" >"$bin/dpkg-query"  # nothing is installed
    printf '#!%s\necho "apt-get $*" >>%s\n' "$BASH" "$tmp/$name/calls" >"$bin/apt-get"
    if [ "$sudo" = yes ]; then
        printf '#!%s\necho "sudo $1" >>%s\n"$@"\n' "$BASH" "$tmp/$name/calls" >"$bin/sudo"
    fi
    chmod +x "$bin"/*
    touch "$tmp/$name/calls"
    set +e
    PATH=$bin "$BASH" "$script" --fuzz >"$tmp/$name/out" 2>"$tmp/$name/err"
    echo $? >"$tmp/$name/status"
    set -e
}

run root 0 no
[ "$(cat "$tmp/root/status")" = 0 ] || fail "as root: status $(cat "$tmp/root/status"): $(cat "$tmp/root/err")"
grep -q '^apt-get install .* clang ' "$tmp/root/calls" || fail "as root: apt-get did not install: $(cat "$tmp/root/calls")"
! grep -q '^sudo' "$tmp/root/calls" || fail "as root: sudo was used"

run user 1000 yes
[ "$(cat "$tmp/user/status")" = 0 ] || fail "with sudo: status $(cat "$tmp/user/status"): $(cat "$tmp/user/err")"
[ "$(grep -c '^sudo apt-get' "$tmp/user/calls")" = 2 ] || fail "with sudo: apt-get was not run through it: $(cat "$tmp/user/calls")"

run nosudo 1000 no
[ "$(cat "$tmp/nosudo/status")" = 1 ] || fail "without sudo: status $(cat "$tmp/nosudo/status")"
[ ! -s "$tmp/nosudo/calls" ] || fail "without sudo: apt-get ran: $(cat "$tmp/nosudo/calls")"
[ "$(wc -l <"$tmp/nosudo/err")" = 1 ] || fail "without sudo: not one line: $(cat "$tmp/nosudo/err")"
grep -qx 'install-deps: needs root to install build-essential .* clang libclang-rt-14-dev: run it as root (su -c tools/install-deps) or install sudo' \
    "$tmp/nosudo/err" || fail "without sudo: $(cat "$tmp/nosudo/err")"
echo "install-deps runs apt-get as root, through sudo, or says what it needs"
