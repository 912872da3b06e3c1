#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from
# another folder: the layout is complete, the desktop entry and metainfo
# validate, every program answers --version, and each finds its files through
# its own prefix (taking them away from the prefix is noticed, so nothing is
# read from the build or the source tree); the server's service unit verifies.
#
#   installed_programs_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2

work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset ORBLIX_DATA_DIR ORBLIX_ASSETS ORBLIX_HOST_JAR ORBLIX_SERVER_HOST
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# The layout.
id=com.qv.orblix
for f in bin/orblix bin/orblix-sim bin/orblix-server lib/orblix/liborblix.so lib/orblix/orblix-host.jar \
  share/orblix/gfx/ball1.png share/orblix/gfx/fonts/font.fnt share/orblix/gfx/sfx/bggame.mp3 \
  share/orblix/ads1/crossadmain1.png share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man6/orblix.6.gz share/man/man6/orblix-sim.6.gz \
  share/man/man1/orblix-server.1.gz share/doc/orblix/copyright share/doc/orblix-server/copyright; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || fail "no $size px icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the $size px icon is $w x $h"
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" > "$work/appstream.log" ||
  { cat "$work/appstream.log"; fail "metainfo"; }
# The server's service unit starts the installed server and passes systemd's checks.
unit=$prefix/lib/systemd/system/orblix-server.service
grep -qx "ExecStart=$prefix/bin/orblix-server --listen 127.0.0.1:8080" "$unit" || fail "the unit's ExecStart"
MANPATH=$prefix/share/man systemd-analyze verify "$unit" || fail "systemd-analyze verify"
for page in man6/orblix.6.gz man6/orblix-sim.6.gz man1/orblix-server.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# From another folder.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere"
for program in orblix orblix-sim orblix-server; do
  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done

# The simulator plays as the build's does, with the prefix's pictures and font.
args=(play --level 3 --seed 1)
installed=$("$prefix/bin/orblix-sim" "${args[@]}" 2> "$work/sim.err")
built=$("$build/bin/orblix-sim" "${args[@]}")
[ "${installed%,\"wallMs\"*}" = "${built%,\"wallMs\"*}" ] || fail "the installed simulator plays otherwise"
[ ! -s "$work/sim.err" ] || { cat "$work/sim.err"; fail "the installed simulator misses files"; }
mv "$prefix/share/orblix" "$prefix/share/orblix.away"
"$prefix/bin/orblix-sim" "${args[@]}" > /dev/null 2> "$work/sim.err" || true
grep -q 'not found' "$work/sim.err" || fail "without its prefix's files the simulator still found them"
mv "$prefix/share/orblix.away" "$prefix/share/orblix"

# The game in a window without a display, with its host from the prefix.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ORBLIX_LOG=info
"$prefix/bin/orblix" --data-dir "$work/data" --screenshot shot.png --after 1 --level 3 > "$work/game.log" 2>&1 ||
  { cat "$work/game.log"; fail "the installed game did not run"; }
[ -s shot.png ] || fail "no screenshot"
grep -q 'desktop host started' "$work/game.log" || { cat "$work/game.log"; fail "no host"; }
grep -q 'not found' "$work/game.log" && { cat "$work/game.log"; fail "the installed game misses files"; }
mv "$prefix/lib/orblix/orblix-host.jar" "$work/away.jar"
"$prefix/bin/orblix" --data-dir "$work/data" --screenshot shot.png --after 0 > "$work/game.log" 2>&1 || true
grep -qF "$prefix/lib/orblix/orblix-host.jar" "$work/game.log" ||
  { cat "$work/game.log"; fail "without its prefix's jar the game did not say so"; }
mv "$work/away.jar" "$prefix/lib/orblix/orblix-host.jar"

# The server, with its data in the (private) home's data folder.
"$prefix/bin/orblix-server" --listen 127.0.0.1:0 > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$work/server.out" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'listening on http://127.0.0.1:' "$work/server.out" || { cat "$work/server.err"; fail "no server"; }
[ -s "$XDG_DATA_HOME/orblix/server.credential" ] || fail "the server made no credential"
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=
[ -z "$(ls -A "$elsewhere" | grep -v '^shot.png$')" ] || fail "something was written into the current folder"
echo "installed layout and programs: ok"
