#!/usr/bin/env bash
# Builds the Debian packages of BUILD_DIR, checks them with lintian, then
# installs both with apt into a fresh Debian 12 chroot, runs the game
# offscreen to a screenshot as a player and the server, as its own system
# user the way its service runs it, until it answers; then purges them and
# checks that nothing of them is left but the player's own data.
#
#   debian_chroot_test.sh BUILD_DIR
#
# Needs root (debootstrap, chroot) and Debian's package registry, whose
# address is read from this machine's apt sources. The base system and the
# downloaded packages are kept in $ORBLIX_DEB_TEST_CACHE (default:
# BUILD_DIR/deb-test-cache), so later runs download only what changed.
set -euo pipefail
build=$(cd "$1" && pwd)
cache=${ORBLIX_DEB_TEST_CACHE:-$build/deb-test-cache}
suite=bookworm
started=$SECONDS

if [ "$(id -u)" -ne 0 ]; then
  echo "debian_chroot_test: needs root (debootstrap and chroot); skipped" >&2
  exit 77
fi
for tool in debootstrap lintian cpack; do
  command -v "$tool" > /dev/null || { echo "debian_chroot_test: $tool is missing" >&2; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "debian_chroot_test: $* ($((SECONDS - started)) s)"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orblix-deb-test-XXXXXX")
root=$work/root
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  # Nothing is removed while anything is still mounted inside the chroot.
  if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || true; fi
  if grep -qF " $root/" /proc/mounts; then
    echo "debian_chroot_test: $root still has mounts; left in place" >&2
    return
  fi
  rm -rf "$work"
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# The packages, and lintian's verdict on them.
rm -f "$build"/orblix*_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$build"/orblix_*.deb "$build"/orblix-server_*.deb)
[ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "cpack made no packages"
lintian --fail-on error "${debs[@]}" || fail "lintian reports errors"
step "packages built and checked"

# The base system, made once and kept as a tarball.
mirror=$(
  {
    cat /etc/apt/sources.list 2>/dev/null | awk -v s="$suite" '$1 == "deb" && $3 == s { print $2; exit }'
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v s="$suite" '
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) found = 1 }
        /^$/ { if (found && uri) { print uri; exit } uri = ""; found = 0 }
        END { if (found && uri) print uri }' "$f"
    done
  } | head -n 1)
[ -n "$mirror" ] || fail "no apt source for $suite on this machine"
base=$cache/$suite-minbase.tar
mkdir -p "$cache/archives"
if [ ! -s "$base" ]; then
  mkdir -p "$work/base"
  debootstrap --variant=minbase "$suite" "$work/base" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
  tar -C "$work/base" -cf "$base.tmp" . && mv "$base.tmp" "$base"
  rm -rf "$work/base"
  step "base system made"
fi
mkdir -p "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "deb $mirror $suite-updates main" >> "$root/etc/apt/sources.list"
# No package may start a service inside the chroot.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
mkdir -p "$root/root/debs"
cp "${debs[@]}" "$root/root/debs/"
step "chroot ready"

# Both packages with apt, as a user installs them.
in_root apt-get update -qq > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get update"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  /root/debs/"$(basename "${debs[0]}")" /root/debs/"$(basename "${debs[1]}")" > "$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log"; fail "apt-get install"; }
cp "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
rm -rf "$root/root/debs"
step "installed"

# The game, as a player, offscreen, to a screenshot.
in_root useradd --create-home --shell /bin/sh player
in_root setpriv --reuid player --regid player --init-groups env HOME=/home/player \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ORBLIX_LOG=info \
  orblix --screenshot /home/player/shot.png --after 2 --level 3 > "$work/game.log" 2>&1 ||
  { cat "$work/game.log"; fail "the game did not run"; }
grep -q 'desktop host started' "$work/game.log" || { cat "$work/game.log"; fail "the game ran without its host"; }
shot=$root/home/player/shot.png
# A PNG's width and height are the big-endian words at bytes 16 and 20.
[ "$(od -An -tu1 -j16 -N8 "$shot" | awk '{print $3*256+$4 "x" $7*256+$8}')" = 800x1280 ] ||
  fail "the screenshot is not 800 x 1280"
cp "$shot" "$build/deb-test-screenshot.png"
[ -s "$root/home/player/.local/share/orblix/orblix.sqlite" ] || fail "the game saved nothing for the player"
step "the game ran (screenshot in $build/deb-test-screenshot.png)"

# The server, as its service runs it: its own user, its state folder.
in_root getent passwd orblix-server > /dev/null || fail "no system user orblix-server"
[ "$(in_root stat -c '%U %a' /var/lib/orblix-server)" = "orblix-server 700" ] || fail "the state folder is not the server's own"
unit=$root/usr/lib/systemd/system/orblix-server.service
grep -q '^ExecStart=/usr/bin/orblix-server ' "$unit" || fail "the unit does not start the installed server"
chroot "$root" /usr/bin/setpriv --reuid orblix-server --regid orblix-server --init-groups \
  /usr/bin/env -i ORBLIX_DATA_DIR=/var/lib/orblix-server /usr/bin/orblix-server --listen 127.0.0.1:0 \
  > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$work/server.out" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.out")
[ -n "$port" ] || { cat "$work/server.err"; fail "the server did not start"; }
credential_file=$root/var/lib/orblix-server/server.credential
[ "$(in_root stat -c '%U %a' /var/lib/orblix-server/server.credential)" = "orblix-server 600" ] || fail "no private credential made on the first start"
ask() { # ask CREDENTIAL: the reply to a request for the first page of the forum
  local body='{"game":"orblix","type":1,"thid":0,"pid":0,"index":0,"count":10}'
  exec 3<> "/dev/tcp/127.0.0.1/$port"
  printf 'POST /Message.svc/Rest/messages HTTP/1.1\r\nHost: 127.0.0.1\r\nVeldoAuth: Basic %s\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$1" "${#body}" "$body" >&3
  cat <&3
  exec 3<&-
}
ask "wrong" | head -n 1 | grep -q ' 401' || fail "the server answered a wrong credential"
reply=$(ask "$(tr -d ' \n' < "$credential_file")")
echo "$reply" | head -n 1 | grep -q ' 200' || { echo "$reply"; fail "the server did not answer"; }
echo "$reply" | grep -q '"status":"success"' || { echo "$reply"; fail "the server did not serve the request"; }
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=
step "the server answered"

# Purge: nothing of the packages is left but the player's own data.
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove orblix orblix-server \
  > "$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; fail "apt-get purge"; }
if in_root dpkg-query -W -f='${Package} ${Status}\n' orblix orblix-server 2>/dev/null | grep -q 'installed\|config-files'; then
  fail "a package is still installed"
fi
in_root getent passwd orblix-server > /dev/null && fail "the system user orblix-server is left"
in_root getent group orblix-server > /dev/null && fail "the group orblix-server is left"
# The player's home (the saved game, the window's settings) is the player's own.
left=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./home/player \) -prune -o -iname '*orblix*' -print)
[ -z "$left" ] || { echo "$left"; fail "files of the packages are left"; }
[ -s "$root/home/player/.local/share/orblix/orblix.sqlite" ] || fail "the purge took the player's data"
step "purged: only the player's data is left; ok in $((SECONDS - started)) s"
