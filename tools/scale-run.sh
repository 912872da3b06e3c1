#!/usr/bin/env bash
# The figures of docs/server-scale.md, on a local cluster (tools/cluster.sh):
# the read-mostly mix with 1, 2, 4 and 8 server processes behind HAProxy,
# sign-ups and logins apart, then three faults under load: kill -9 of one
# server, a Redis restart (ranks asked throughout by a probe that knows the
# right answers), PostgreSQL stopped for 10 s. Every load run then checks
# that each post answered with success is in the database.
#
#   tools/scale-run.sh [--players P] [--clients C] [--seconds S] [--out DIR]
#
# Long: seeding takes about a minute per million players. The results go to
# DIR (default scale-results/ in the build folder), one file per run.
set -euo pipefail
cd "$(dirname "$0")/.."
players=1000000 clients=64 seconds=20
out=${BUILD:-build}/scale-results
while [ $# -gt 0 ]; do
  case $1 in
  --players) players=$2; shift 2 ;;
  --clients) clients=$2; shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --out) out=$2; shift 2 ;;
  *) echo "scale-run: unknown option $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
export ORBLIX_CLUSTER_DIR=${ORBLIX_CLUSTER_DIR:-/tmp/orblix-scale-${USER:-$(id -un)}}
cluster=tools/cluster.sh
bin=${BUILD:-build}/bin
trap '$cluster stop >/dev/null 2>&1 || true' EXIT

start=$(date +%s)
$cluster start --servers 8 --players "$players" | tee "$out/start.txt"
. "$ORBLIX_CLUSTER_DIR/cluster.env"
echo "seeded and started in $(($(date +%s) - start)) s" | tee -a "$out/start.txt"
# The servers fill Redis from the database; ranks come from it once ready.
fill_start=$(date +%s)
until [ -n "$(redis-cli -p "$redis_port" GET orblix:ranks:ready)" ]; do sleep 1; done
echo "Redis filled in $(($(date +%s) - fill_start)) s" | tee -a "$out/start.txt"

for n in 1 2 4 8; do
  $cluster use-servers "$n"
  sleep 2
  echo "== $n servers" | tee "$out/mix-$n.txt"
  $cluster load --clients "$clients" --seconds "$seconds" | tee -a "$out/mix-$n.txt"
done

echo "== sign-ups and logins (1 % of requests), 8 servers" | tee "$out/accounts.txt"
$cluster load --clients "$clients" --seconds "$seconds" --accounts 10 | tee -a "$out/accounts.txt"

run_with() {
  # $1: name, $2: seconds of load, then the fault as a function name
  local name=$1 length=$2 fault=$3
  echo "== $name" | tee "$out/$name.txt"
  $cluster load --clients "$clients" --seconds "$length" >"$out/$name.load" 2>&1 &
  local load=$!
  "$bin/orblix-mix" probe --port "$proxy_port" --credential-file "$ORBLIX_CLUSTER_DIR/credential" \
    --seconds "$length" >"$out/$name.probe" 2>&1 &
  local probe=$!
  $fault
  local status=0
  wait "$load" || status=$?
  wait "$probe" || status=$?
  cat "$out/$name.load" "$out/$name.probe" | tee -a "$out/$name.txt"
  return $status
}

kill_one() { sleep 5; $cluster kill-server 2; sleep 7; $cluster start-server 2; }
restart_redis() { sleep 5; $cluster restart-redis; }
stop_db() { sleep 5; $cluster stop-db; sleep 10; $cluster start-db; }

failed=0
run_with kill-server 20 kill_one || failed=1
run_with restart-redis 30 restart_redis || failed=1
run_with stop-db 30 stop_db || failed=1
echo "== after the faults" | tee "$out/recovered.txt"
$cluster load --clients "$clients" --seconds 5 | tee -a "$out/recovered.txt" || failed=1
# Redis is filled again from the database after the faults (about two
# minutes at ten million players); the check compares the two once it is.
fill_start=$(date +%s)
until [ -n "$(redis-cli -p "$redis_port" GET orblix:ranks:ready)" ] || [ $(($(date +%s) - fill_start)) -gt 600 ]; do
  sleep 1
done
echo "Redis filled again $(($(date +%s) - fill_start)) s after the faults" | tee "$out/check.txt"
$cluster check | tee -a "$out/check.txt" || failed=1
exit $failed
