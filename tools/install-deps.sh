#!/usr/bin/env bash
# Installs the Debian packages Orblix needs to build, test and play.
# Only missing packages are installed, so a second run takes a moment.
#
#   tools/install-deps.sh            what the build, the tests and the game need
#   tools/install-deps.sh assets     also the asset generators' tools
#   tools/install-deps.sh packages   also the tools that make and test the Debian packages
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libfreetype-dev rapidjson-dev libstb-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  openjdk-17-jdk-headless
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth
  # The sound tests decode every MP3 with sox.
  sox libsox-fmt-mp3
  python3
  # The desktop host speaks, notifies and opens web pages with these.
  espeak-ng libnotify-bin xdg-utils
  # The online tests' stand-in host speaks HTTP to a server on loopback.
  libcpp-httplib-dev
  # The game server: SQLite and PostgreSQL, Argon2id passwords, HTTPS (and
  # openssl to make a certificate in its tests).
  libpq-dev postgresql-15 libsodium-dev libssl-dev openssl
  # Scale-out: ranks in Redis (hiredis), HAProxy in front of several servers,
  # wrk for load. Their system services are kept from starting (below).
  redis-server libhiredis-dev haproxy wrk
  # The game server's HTTP front (Asio and Beast), compressed bodies, and
  # Argon2 hashing into memory the server keeps.
  libboost-dev zlib1g-dev libargon2-dev
  # The install test checks the installed desktop entry, metainfo, manual
  # pages and service unit.
  desktop-file-utils appstream man-db systemd
  # The browser build and its tests: emscripten (whose optimizer needs
  # Debian's acorn), and the installed Chromium that the tests drive
  # (with the machine's own Node.js and npm).
  emscripten node-acorn chromium
)
# Only for the Debian packages and their test in a fresh chroot (CI).
package_packages=(dpkg-dev lintian debootstrap)
# Only for assets/make-assets.sh (the generated files are committed).
asset_packages=(lame librsvg2-bin libcairo2-dev)

for arg in "$@"; do
  case $arg in
  assets) packages+=("${asset_packages[@]}") ;;
  packages) packages+=("${package_packages[@]}") ;;
  *) echo "install-deps: unknown part '$arg' (known: assets, packages)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The browser tests' npm packages, pinned by their lockfile; installed
# again only when the lockfile changed. Nothing may download a browser.
web_tests=tests/web
install_web_tests() {
  [ -f "$web_tests/package-lock.json" ] || return 0
  local stamp="$web_tests/node_modules/.orblix-lock"
  if [ -f "$stamp" ] && cmp -s "$stamp" "$web_tests/package-lock.json"; then return 0; fi
  echo "Installing the browser tests' npm packages"
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$web_tests/package-lock.json" "$stamp"
}

if [ ${#missing[@]} -eq 0 ]; then
  install_web_tests
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
# No package may stop to ask a question: sudo drops the environment, so the
# setting is passed through it explicitly.
sudo+=(env DEBIAN_FRONTEND=noninteractive)

# PostgreSQL: the server tests only need its programs (they make private
# clusters of their own with initdb in a temporary folder), so the install
# creates no system-wide cluster that would start on port 5432 at every
# boot. A drop-in of the cluster settings turns that off before the server
# package is configured; it stays so that upgrades keep to it.
no_cluster=/etc/postgresql-common/createcluster.d/orblix-no-main-cluster.conf
if [[ " ${missing[*]} " == *" postgresql-15 "* ]] && [ ! -e "$no_cluster" ]; then
  echo "PostgreSQL's programs are installed without a system-wide cluster ($no_cluster)."
  "${sudo[@]}" mkdir -p "$(dirname "$no_cluster")"
  printf '%s\n' "# Written by Orblix's tools/install-deps.sh: install PostgreSQL without" \
    "# creating the main cluster. Remove this file, then run" \
    "# 'pg_createcluster 15 main --start', to have one after all." \
    "create_main_cluster = false" | "${sudo[@]}" tee "$no_cluster" > /dev/null
fi

# Another install may hold the package manager's lock: wait for it (up to
# ten minutes) instead of failing at once.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
# Redis and HAProxy are started by the tests and tools/cluster.sh on the
# loopback in folders of their own; their packages must not start system
# services. policy-rc.d refuses every service start during the install
# (one already there is kept and left alone).
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod 755 "$policy"
  own_policy=1
fi
status=0
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if [ "$own_policy" -eq 1 ]; then "${sudo[@]}" rm -f "$policy"; fi
# Where systemd runs, the units stay disabled so that a reboot starts none.
if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  for unit in redis-server haproxy; do
    "${sudo[@]}" systemctl disable --now "$unit" >/dev/null 2>&1 || true
  done
fi
[ "$status" -eq 0 ] || exit "$status"
install_web_tests
