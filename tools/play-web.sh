#!/usr/bin/env bash
# Serves the web build: orblix-server with --web on the loopback, the page
# and the game's endpoints from one address, its database, credential and
# log in a data folder of its own ($ORBLIX_WEB_DATA_DIR, else
# ~/.local/share/orblix-web). Prints the address to open and runs until
# Ctrl+C.
#
#   tools/play-web.sh [BUILD [WEB_BUILD [PORT]]]
set -euo pipefail
build=${1:-build}
web=${2:-build-web}
port=${3:-8080}

if [ ! -x "$build/bin/orblix-server" ]; then
  echo "No game server built in $build (make build)." >&2
  exit 1
fi
if [ ! -f "$web/index.html" ] || [ ! -f "$web/orblix.wasm" ]; then
  echo "No web page built in $web (make web)." >&2
  exit 1
fi
data_dir=${ORBLIX_WEB_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/orblix-web}
mkdir -p "$data_dir"
echo "Open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server; data and log in $data_dir)."
exec env ORBLIX_DATA_DIR="$data_dir" "$build/bin/orblix-server" --listen "127.0.0.1:$port" \
  --web "$web" --outbox "$data_dir/outbox" 2>> "$data_dir/server.log"
