#!/usr/bin/env bash
# A local cluster of the production shape, all on the loopback in one
# folder: PostgreSQL (the record), Redis (ranks), N orblix-server processes
# with --behind-proxy, and HAProxy in front of them.
#
#   tools/cluster.sh start [--servers N] [--players P]   start (and seed P players)
#   tools/cluster.sh load [--clients C] [--seconds S] [--accounts PER_MILLE]
#   tools/cluster.sh status
#   tools/cluster.sh kill-server I                       SIGKILL server I (1..N)
#   tools/cluster.sh start-server I
#   tools/cluster.sh use-servers N                       route to servers 1..N only
#   tools/cluster.sh restart-redis                       Redis comes back empty
#   tools/cluster.sh stop-db | start-db
#   tools/cluster.sh check                               orblix-server --check with the ranks
#   tools/cluster.sh stop                                stop everything, remove the folder
#
# The folder is $ORBLIX_CLUSTER_DIR (default /tmp/orblix-cluster-$USER); the
# programs come from $ORBLIX_BIN_DIR, else $BUILD/bin (default build). Every
# process is stopped by the pid it wrote in the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${BUILD:-build}
bin=${ORBLIX_BIN_DIR:-$repo/$build/bin}
dir=${ORBLIX_CLUSTER_DIR:-/tmp/orblix-cluster-${USER:-$(id -un)}}
pgbin=/usr/lib/postgresql/15/bin
verb=${1:-}
shift || true

die() { echo "cluster: $*" >&2; exit 1; }
# A free port below the kernel's range for outgoing connections: a port from
# that range, once its listener is gone (Redis restarting, say), can be taken
# by any outgoing connection, even one to itself.
free_port() {
  python3 - <<'PY'
import random, socket
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
while True:
    port = random.randrange(max(1024, low - 12000), low)
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    finally:
        s.close()
    print(port)
    break
PY
}
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
load_env() { [ -f "$dir/cluster.env" ] || die "no cluster in $dir (tools/cluster.sh start)"; . "$dir/cluster.env"; }
alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }
db_url() { echo "postgresql:///orblix?host=$dir/pg&user=orblix"; }

wait_port() {
  for _ in $(seq 1 200); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  return 1
}

start_server() {
  local i=$1 port_var="server_port_$1"
  local port=${!port_var}
  "$bin/orblix-server" --listen "127.0.0.1:$port" --behind-proxy --db "$(db_url)" \
    --ranks "redis://127.0.0.1:$redis_port" --credential-file "$dir/credential" \
    --outbox "$dir/outbox" >>"$dir/server$i.out" 2>>"$dir/server$i.log" &
  echo $! >"$dir/server$i.pid"
  wait_port "$port" || die "server $i did not start (see $dir/server$i.log)"
}

start_redis() {
  redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no \
    --dir "$dir/redis" --logfile "$dir/redis/redis.log" --daemonize yes \
    --pidfile "$dir/redis/redis.pid" --maxclients 10000
  for _ in $(seq 1 200); do
    [ "$(redis-cli -p "$redis_port" PING 2>/dev/null)" = PONG ] && return 0
    sleep 0.05
  done
  die "redis did not start (see $dir/redis/redis.log)"
}

start_db() {
  as_pg "$pgbin/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/log" -w -t 60 -o "-k $dir/pg \
    -c listen_addresses='' -c max_connections=1200 -c shared_buffers=2GB \
    -c synchronous_commit=on -c wal_compression=on -c max_wal_size=4GB \
    -c checkpoint_timeout=15min" start >/dev/null
}

write_haproxy() {
  {
    sed -n '/^global/,/^backend servers/p' "$repo/deploy/haproxy.cfg" |
      sed "s|bind 127.0.0.1:8080|bind 127.0.0.1:$proxy_port|" |
      sed "s|^global|global\n    stats socket $dir/haproxy.sock mode 600 level admin|"
    echo "    balance leastconn"
    echo "    default-server check inter 500ms fall 2 rise 2"
    for i in $(seq 1 "$servers"); do
      local port_var="server_port_$i"
      echo "    server s$i 127.0.0.1:${!port_var}"
    done
  } >"$dir/haproxy.cfg"
}

case $verb in
start)
  servers=2 players=0
  while [ $# -gt 0 ]; do
    case $1 in
    --servers) servers=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    *) die "unknown option $1" ;;
    esac
  done
  [ -x "$bin/orblix-server" ] && [ -x "$bin/orblix-mix" ] || die "build first (make build)"
  [ ! -f "$dir/cluster.env" ] || die "a cluster runs in $dir already (tools/cluster.sh stop)"
  command -v haproxy >/dev/null && command -v redis-server >/dev/null || die "run tools/install-deps.sh"
  mkdir -p "$dir/pg" "$dir/redis" "$dir/outbox"
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir/pg"
  redis_port=$(free_port)
  proxy_port=$(free_port)
  {
    echo "servers=$servers"
    echo "redis_port=$redis_port"
    echo "proxy_port=$proxy_port"
    echo "players=$players"
    for i in $(seq 1 "$servers"); do echo "server_port_$i=$(free_port)"; done
  } >"$dir/cluster.env"
  . "$dir/cluster.env"
  head -c 12 /dev/urandom | base64 >"$dir/credential"
  as_pg "$pgbin/initdb" -D "$dir/pg/data" -A trust -U orblix -E UTF8 --no-instructions >/dev/null
  start_db
  as_pg "$pgbin/psql" -h "$dir/pg" -U orblix -d postgres -qAt -c 'CREATE DATABASE orblix'
  start_redis
  if [ "$players" -gt 0 ]; then
    "$bin/orblix-mix" seed --db "$(db_url)" --players "$players"
  fi
  for i in $(seq 1 "$servers"); do start_server "$i"; done
  write_haproxy
  haproxy -f "$dir/haproxy.cfg" -D -p "$dir/haproxy.pid"
  wait_port "$proxy_port" || die "haproxy did not start"
  echo "cluster: $servers servers behind http://127.0.0.1:$proxy_port (folder $dir)"
  ;;
load)
  load_env
  clients=32 seconds=20 accounts=0
  while [ $# -gt 0 ]; do
    case $1 in
    --clients) clients=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --accounts) accounts=$2; shift 2 ;;
    *) die "unknown option $1" ;;
    esac
  done
  [ "$players" -gt 0 ] || die "the cluster has no seeded players (start --players P)"
  "$bin/orblix-mix" run --port "$proxy_port" --credential-file "$dir/credential" \
    --players "$players" --clients "$clients" --seconds "$seconds" --accounts "$accounts" \
    --verify-db "$(db_url)"
  ;;
status)
  load_env
  for i in $(seq 1 "$servers"); do
    alive "$dir/server$i.pid" && echo "server $i: running" || echo "server $i: down"
  done
  alive "$dir/redis/redis.pid" && echo "redis: running" || echo "redis: down"
  alive "$dir/haproxy.pid" && echo "haproxy: running on $proxy_port" || echo "haproxy: down"
  as_pg "$pgbin/pg_ctl" -D "$dir/pg/data" status >/dev/null && echo "postgresql: running" || echo "postgresql: down"
  ;;
kill-server)
  load_env
  alive "$dir/server$1.pid" || die "server $1 is not running"
  kill -9 "$(cat "$dir/server$1.pid")"
  ;;
start-server)
  load_env
  start_server "$1"
  ;;
use-servers)
  load_env
  for i in $(seq 1 "$servers"); do
    if [ "$i" -le "$1" ]; then action=enable; else action=disable; fi
    python3 - "$dir/haproxy.sock" "$action server servers/s$i" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall((sys.argv[2] + "\n").encode())
s.recv(4096)
PY
  done
  ;;
restart-redis)
  load_env
  if alive "$dir/redis/redis.pid"; then
    pid=$(cat "$dir/redis/redis.pid")
    kill -9 "$pid"
    # A Redis holding gigabytes takes a moment to go and free its port.
    for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  start_redis
  ;;
stop-db)
  load_env
  as_pg "$pgbin/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null
  ;;
start-db)
  load_env
  start_db
  ;;
check)
  load_env
  "$bin/orblix-server" --check --db "$(db_url)" --ranks "redis://127.0.0.1:$redis_port"
  ;;
stop)
  [ -f "$dir/cluster.env" ] || { rm -rf "$dir"; exit 0; }
  . "$dir/cluster.env"
  for pidfile in "$dir/haproxy.pid" "$dir"/server*.pid "$dir/redis/redis.pid"; do
    if alive "$pidfile"; then
      pid=$(cat "$pidfile")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  if [ -f "$dir/pg/data/postmaster.pid" ]; then
    as_pg "$pgbin/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  echo "cluster: stopped"
  ;;
*)
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
  ;;
esac
