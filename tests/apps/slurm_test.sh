#!/usr/bin/env bash
# The Slurm job array on a one-node cluster of its own on this machine (loopback
# only): the merged report of the shards is the unsharded report to the byte, and a
# failing shard cancels the merge. Starts and stops its own daemons.
set -euo pipefail
drift=$1 src=$2
for tool in slurmctld slurmd munged sbatch squeue scontrol python3; do
  command -v "$tool" >/dev/null || { echo "no $tool: the Slurm test is skipped (scripts/setup.sh --test installs it)"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "not root: slurmd cannot run jobs here; skipped"; exit 77; }

tmp=$(mktemp -d)
conf=$tmp/slurm.conf
cleanup() {
  SLURM_CONF=$conf scontrol shutdown >/dev/null 2>&1 || true
  munged -s --socket="$tmp/munge.sock" >/dev/null 2>&1 || true
  for pid in $(cat "$tmp"/*.pid 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/state" "$tmp/spool"
dd if=/dev/urandom of="$tmp/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$tmp/munge.key"
setsid munged -F -f --socket="$tmp/munge.sock" --key-file="$tmp/munge.key" --log-file="$tmp/munged.log" \
  --pid-file="$tmp/munged.pid" --seed-file="$tmp/munged.seed" </dev/null >/dev/null 2>&1 &
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
cat >"$conf" <<CONF
ClusterName=drifttest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$tmp/munge.sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=drift Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$conf
for _ in $(seq 50); do [ -S "$tmp/munge.sock" ] && break; sleep 0.1; done
setsid slurmctld -D -f "$conf" </dev/null >"$tmp/ctld.out" 2>&1 &
setsid slurmd -D -f "$conf" -N localhost </dev/null >"$tmp/slurmd.out" 2>&1 &
for _ in $(seq 100); do [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] && break; sleep 0.1; done
[ "$(sinfo -h -o %T 2>/dev/null)" = idle ] || { echo "the node never came up: $(cat "$tmp"/*.out "$tmp"/*.log 2>/dev/null | tail -5)"; exit 1; }

wait_for_queue() {
  for _ in $(seq 600); do [ -z "$(squeue -h 2>/dev/null)" ] && return 0; sleep 0.1; done
  echo "jobs still queued after 60 s: $(squeue)"; return 1
}
export DRIFT=$drift
# The report's plots leave fontconfig's caches to the end of the process (a sanitizer build).
export ASAN_OPTIONS=detect_leaks=0
report=(--races 1 --level 0 --scene Drift_RaceTrack)
"$src/scripts/slurm/report.sh" --shards 3 --out "$tmp/sweep" -- "${report[@]}"
wait_for_queue
[ -s "$tmp/sweep/report.md" ] || { echo "no merged report: $(cat "$tmp"/sweep/logs/*.log | tail -5)"; exit 1; }
"$drift" report "${report[@]}" --out "$tmp/whole" >"$tmp/whole.log" 2>&1 || { echo "the unsharded report failed: $(tail -3 "$tmp/whole.log")"; exit 1; }
cmp "$tmp/sweep/report.md" "$tmp/whole/report.md" || { echo "the merged report differs from the unsharded one"; exit 1; }
cmp "$tmp/sweep/report.json" "$tmp/whole/report.json" || { echo "the merged report.json differs"; exit 1; }

# A failing shard (no level 99): the merge is cancelled, not left waiting.
"$src/scripts/slurm/report.sh" --shards 2 --out "$tmp/broken" -- --races 1 --level 99 >/dev/null
wait_for_queue
[ ! -e "$tmp/broken/report.md" ] || { echo "a report was merged from failed shards"; exit 1; }
grep -q "there is no level 99" "$tmp"/broken/logs/shard-*.log || { echo "the failing shard left no trace"; exit 1; }
echo "slurm: 3 shards merged into the unsharded report; a failed shard cancelled its merge"
