#!/usr/bin/env bash
# Starts the game: the desktop window when a display is there, otherwise
# the headless simulator (and says so).
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/orblix" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/bin/orblix" "${@:2}"
fi
if [ -x "$build/bin/orblix" ]; then
  echo "No display found: running the game under a virtual screen (xvfb-run) for a short look;" >&2
  echo "the frame after 5 seconds goes to $PWD/orblix-shot.png." >&2
  # A virtual screen has no speakers either.
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  exec xvfb-run -a -s "-screen 0 1024x1400x24" "$build/bin/orblix" --screenshot orblix-shot.png --after 5 "${@:2}"
fi
echo "The desktop program is not built yet: running the headless simulator instead." >&2
exec "$build/bin/orblix-sim" --help
