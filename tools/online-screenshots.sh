#!/usr/bin/env bash
# Screenshots of every online screen at 800 x 1280, logged out and logged
# in, against a local orblix-server filled by tools/online-seed.py. The
# server runs on a free loopback port with a temporary data folder and is
# stopped at the end, however the script ends.
#
#   tools/online-screenshots.sh [OUT_DIR]    (default docs/online-screens)
#
# BUILD names the build folder (default build); the programs must be built.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build}
out=${1:-$repo/docs/online-screens}
screens=(leaderboard leaderboard-today login signup support forum forum-post store challenges
         challenges-list)

for program in orblix orblix-server; do
    [ -x "$build/bin/$program" ] || { echo "online-screenshots: build $program first" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/server" "$work/logged-out" "$work/logged-in" "$out"
ORBLIX_DATA_DIR="$work/server" "$build/bin/orblix-server" --listen 127.0.0.1:0 \
    >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
# The first line names the port it listens on.
for _ in $(seq 100); do
    grep -q "listening on" "$work/server.out" 2>/dev/null && break
    sleep 0.05
done
host=$(sed -n 's|.*listening on http://||p' "$work/server.out" | head -1)
[ -n "$host" ] || { echo "online-screenshots: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

python3 "$repo/tools/online-seed.py" "$host" "$work/server/server.credential" \
    "$work/logged-out" "$work/logged-in"

for state in logged-out logged-in; do
    for screen in "${screens[@]}"; do
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ORBLIX_SPEECH=off \
            ORBLIX_SERVER_HOST="$host" ORBLIX_SERVER_CREDENTIAL="$(cat "$work/server/server.credential")" \
            "$build/bin/orblix" --data-dir "$work/$state" --screen "$screen" \
            --screenshot "$out/$screen-$state.png" --after 20 >/dev/null 2>>"$work/game.log"
    done
done
echo "online-screenshots: $(ls "$out" | wc -l) pictures in $out"
