#!/usr/bin/env bash
# Starts the game: the desktop window when a display is there, otherwise
# the headless simulator (and says so).
#
# Beside the game runs a local game server (build/bin/orblix-server) on a
# free loopback port, with its database (server.sqlite), credential
# (server.credential, made once per data folder) and log (server.log) in the
# game's data folder; the game is pointed at it through ORBLIX_SERVER_HOST
# and ORBLIX_SERVER_CREDENTIAL, and the server stops when the game ends.
# With ORBLIX_SERVER_HOST already set, the game uses that server instead.
#
# Usage: tools/play.sh [BUILD [FLAGS...]]; the flags go to the game as they
# stand (make play ARGS="--level 5").
set -euo pipefail
build=${1:-build}
game_args=("${@:2}")

# The game's data folder: --data-dir, else the rule the game itself follows.
data_dir=${ORBLIX_DATA_DIR:-}
for ((i = 0; i < ${#game_args[@]}; i++)); do
  if [ "${game_args[$i]}" = "--data-dir" ] && [ $((i + 1)) -lt ${#game_args[@]} ]; then
    data_dir=${game_args[$((i + 1))]}
  fi
done
if [ -z "$data_dir" ]; then
  if [[ "${XDG_DATA_HOME:-}" == /* ]]; then data_dir=$XDG_DATA_HOME/orblix; else data_dir=$HOME/.local/share/orblix; fi
fi

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}

start_server() {
  [ -z "${ORBLIX_SERVER_HOST:-}" ] || return 0
  [ -x "$build/bin/orblix-server" ] || { echo "No game server built: online screens stay offline." >&2; return 0; }
  mkdir -p "$data_dir"
  local credential_file=$data_dir/server.credential
  if [ ! -s "$credential_file" ]; then
    (umask 077; head -c 12 /dev/urandom | base64 > "$credential_file")
  fi
  local ready=$data_dir/.server-address
  rm -f "$ready"
  ORBLIX_DATA_DIR=$data_dir "$build/bin/orblix-server" --listen 127.0.0.1:0 \
    --db "sqlite:$data_dir/server.sqlite" --credential-file "$credential_file" \
    --outbox "$data_dir/outbox" > "$ready" 2>> "$data_dir/server.log" &
  server_pid=$!
  trap stop_server EXIT
  for _ in $(seq 100); do
    if grep -q 'listening on' "$ready" 2>/dev/null; then break; fi
    sleep 0.1
  done
  local address
  address=$(sed -n 's|.*listening on http://||p' "$ready" | head -n 1)
  rm -f "$ready"
  if [ -z "$address" ]; then
    echo "The game server did not start (see $data_dir/server.log): online screens stay offline." >&2
    stop_server
    return 0
  fi
  export ORBLIX_SERVER_HOST=$address
  ORBLIX_SERVER_CREDENTIAL=$(tr -d ' \n' < "$credential_file")
  export ORBLIX_SERVER_CREDENTIAL
  echo "Game server at $address (data and log in $data_dir)." >&2
}

if [ -x "$build/bin/orblix" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  start_server
  "$build/bin/orblix" "${game_args[@]}"
  exit $?
fi
if [ -x "$build/bin/orblix" ]; then
  echo "No display found: running the game under a virtual screen (xvfb-run) for a short look;" >&2
  echo "the frame after 5 seconds goes to $PWD/orblix-shot.png." >&2
  # A virtual screen has no speakers either.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  start_server
  xvfb-run -a -s "-screen 0 1024x1400x24" "$build/bin/orblix" --screenshot orblix-shot.png --after 5 "${game_args[@]}"
  exit $?
fi
echo "The desktop program is not built yet: running the headless simulator instead." >&2
exec "$build/bin/orblix-sim" --help
