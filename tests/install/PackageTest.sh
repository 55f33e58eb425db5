#!/usr/bin/env bash
# Makes the .deb and the .tar.gz from the build and checks what a Debian user gets: the program
# in /usr/games, the font taken from fonts-dejavu-core (a link, and a dependency) while the
# tarball carries its own copy, and a game from the unpacked .deb that draws as the build
# tree's. Where lintian is given, it has nothing to say on the .deb.
# Usage: PackageTest.sh BUILD_DIR BUILT_PROGRAM NAME LINTIAN|none
set -euo pipefail
build=$1 built=$2 name=$3 lintian=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/out" >"$tmp/cpack.txt" 2>&1 || { cat "$tmp/cpack.txt" >&2; fail "cpack failed"; }
deb=$(echo "$tmp"/out/*.deb)
tgz=$(echo "$tmp"/out/*.tar.gz)
[ -f "$deb" ] && [ -f "$tgz" ] || fail "cpack made no .deb or .tar.gz: $(ls "$tmp/out")"

font=share/$name/fonts/DejaVuSans.ttf
system_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[[ "$(dpkg-deb -f "$deb" Depends)" == *fonts-dejavu-core* ]] || fail "the .deb does not depend on fonts-dejavu-core"
dpkg-deb -x "$deb" "$tmp/root"
[ -x "$tmp/root/usr/games/$name" ] || fail "the .deb has no /usr/games/$name"
[ ! -e "$tmp/root/usr/bin" ] || fail "the .deb installs into /usr/bin"
[ "$(realpath -m "$tmp/root/usr/$font")" = "$tmp/root$system_font" ] || fail "the .deb's font is not a link to $system_font"
# ...which fonts-dejavu-core brings into the unpacked tree.
mkdir -p "$(dirname "$tmp/root$system_font")"
cp "$system_font" "$tmp/root$system_font"
[ ! -e "$tmp/root/usr/share/$name/fonts/DejaVuSans.copyright" ] || fail "the .deb carries the font's licence without the font"
# With Bullet and Box2D linked in, the .deb needs neither and its copyright carries their notes.
copyright=$tmp/root/usr/share/doc/$name/copyright
if [ "${GAME_STATIC_PHYSICS:-OFF}" = ON ]; then
    [[ "$(dpkg-deb -f "$deb" Depends)" != *libbullet* && "$(dpkg-deb -f "$deb" Depends)" != *libbox2d* ]] ||
        fail "the .deb depends on the physics libraries it has linked in"
    grep -q "^Upstream-Name: Bullet" "$copyright" && grep -q "^Upstream-Name: [Bb]ox2[Dd]" "$copyright" ||
        fail "the .deb's copyright lacks Bullet's or Box2D's notes"
else
    [[ "$(dpkg-deb -f "$deb" Depends)" == *libbullet* ]] || fail "the .deb does not depend on the shared Bullet"
fi
tar -tvzf "$tgz" >"$tmp/tgz.txt"
grep -q "^-.*/$font\$" "$tmp/tgz.txt" || fail "the tarball does not carry its own font"

# The unpacked .deb's program, reading the system's font, draws the menu's text as the build's.
for program in "$tmp/root/usr/games/$name" "$built"; do
    out=$tmp/run-$(basename "$program")
    mkdir -p "$out"
    "$program" --headless --scene MainMenu --frames 3 --data-dir "$out" --capture "2:$out/menu.png" >"$out/log.txt" 2>&1 \
        || { cat "$out/log.txt" >&2; fail "$program failed"; }
done
cmp "$tmp/run-$name/menu.png" "$tmp/run-$(basename "$built")/menu.png" || fail "the .deb's program draws another menu"

if [ "$lintian" != none ]; then
    "$lintian" --allow-root --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1 || { cat "$tmp/lintian.txt" >&2; fail "lintian"; }
    [ ! -s "$tmp/lintian.txt" ] || { cat "$tmp/lintian.txt" >&2; fail "lintian has something to say"; }
fi
echo "the .deb is lintian-clean and plays with the system's font; the tarball carries its own"
