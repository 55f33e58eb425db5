#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays a whole level's replay with the installed
# program, from a working directory of its own: its capture and its stored values must be those of
# the build tree's program. Also checks what the install lays out around the program, and that a
# program without its content says where it looked.
# Usage: InstallTest.sh BUILD_DIR BUILT_PROGRAM NAME APP_ID REPLAY CAPTURE_FRAME [GAME_ARGUMENT...]
set -euo pipefail
build=$1 built=$2 name=$3 id=$4 replay=$5 frame=$6
shift 6
args=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
installed=$tmp/prefix/games/$name

play() {  # PROGRAM DATA_DIR
    "$1" --headless --replay "$replay" --data-dir "$2" --capture "$frame:$2/end.png" \
        --dump-store "$2/store.json" "${args[@]}" >"$2/out.txt" 2>&1 || { cat "$2/out.txt" >&2; fail "$1 failed"; }
}
mkdir -p "$tmp/elsewhere" "$tmp/built" "$tmp/installed"
(cd "$tmp/elsewhere" && play "$installed" "$tmp/installed")
(cd "$build" && play "$built" "$tmp/built")
cmp "$tmp/built/end.png" "$tmp/installed/end.png" || fail "the installed program's capture differs from the build tree's"
cmp "$tmp/built/store.json" "$tmp/installed/store.json" || fail "the installed program stored other values"

# Around the program: its content with the font and its licence, the desktop entry naming the
# program, an icon of each size and the software centres' description.
share=$tmp/prefix/share
for f in "$share/$name/scenes.json" "$share/$name/fonts/DejaVuSans.ttf" "$share/$name/fonts/DejaVuSans.copyright" \
         "$share/doc/$name/copyright" "$share/doc/$name/changelog.gz" "$share/man/man6/$name.6.gz" \
         "$share/icons/hicolor/48x48/apps/$id.png" \
         "$share/icons/hicolor/256x256/apps/$id.png" "$share/metainfo/$id.metainfo.xml"; do
    [ -f "$f" ] || fail "the install lacks $f"
done
grep -qx "Exec=$name" "$share/applications/$id.desktop" || fail "the desktop entry does not run $name"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "under the MIT" "$share/doc/$name/copyright" || fail "the copyright file names no licence for the game"
grep -q "<project_license>MIT</project_license>" "$share/metainfo/$id.metainfo.xml" || fail "the AppStream file names no licence"
zcat "$share/doc/$name/changelog.gz" | sed -n 1p | grep -q "^$name ($("$installed" --version | cut -d' ' -f2)) " \
    || fail "the changelog's newest entry is not this version"

# An optimised build is hardened: position-independent, its relocations read-only and bound at
# start, its stack guarded and its libc calls fortified (debug and sanitizer builds are not).
if [ "${GAME_HARDENED:-ON}" != OFF ]; then
    elf=$(LC_ALL=C readelf -W --file-header --program-headers --dynamic --dyn-syms "$installed")
    grep -q "Type: *DYN" <<<"$elf" || fail "the program is not position-independent"
    grep -q "GNU_RELRO" <<<"$elf" || fail "the program has no read-only relocations (RELRO)"
    grep -q "(FLAGS).*BIND_NOW\|(FLAGS_1).*NOW" <<<"$elf" || fail "the program's relocations are not bound at start"
    grep -q "__stack_chk_fail" <<<"$elf" || fail "the program has no stack protector"
    grep -q "__[a-z]*_chk@" <<<"$elf" || fail "the program calls no fortified libc function"
fi

# Built with the static physics libraries (tools/build-native-deps), the program loads no shared
# library at start but libc, libm and the loader: Bullet, Box2D and the C++ runtime are linked in.
if [ "${GAME_STATIC_PHYSICS:-OFF}" = ON ]; then
    for lib in $(LC_ALL=C readelf -d "$installed" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        case $lib in libc.so.* | libm.so.* | ld-linux*.so.*) ;; *) fail "the program loads $lib at start" ;; esac
    done
fi

version=$("$installed" --version)
[ "$version" = "$(cd "$tmp" && "$built" --version)" ] || fail "versions differ: $version"

# A program with no content beside it fails with one line naming where it looked.
mkdir -p "$tmp/lonely/games"
cp "$installed" "$tmp/lonely/games/"
if "$tmp/lonely/games/$name" --headless --frames 1 --data-dir "$tmp/lonely" 2>"$tmp/lonely/err.txt"; then
    fail "a program without content ran"
fi
expected="game: no game content found: looked in $tmp/lonely/games/content and $tmp/lonely/share/$name; give its folder with --content-dir DIR"
[ "$(cat "$tmp/lonely/err.txt")" = "$expected" ] || fail "unexpected error: $(cat "$tmp/lonely/err.txt")"
# ...and runs when told where the content is.
"$tmp/lonely/games/$name" --headless --frames 1 --data-dir "$tmp/lonely" --content-dir "$share/$name" >/dev/null 2>&1 \
    || fail "--content-dir was not followed"
echo "installed program plays as the build tree's"
