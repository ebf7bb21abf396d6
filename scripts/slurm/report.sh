#!/usr/bin/env bash
# A balance report as a Slurm job array: N shards, each `drift report --shard K/N`,
# and a merge job that starts only when every shard succeeded (a failed shard
# cancels it instead of leaving it waiting).
#   scripts/slurm/report.sh --shards N --out DIR [-- REPORT OPTIONS...]
#   e.g. scripts/slurm/report.sh --shards 50 --out sweep -- --races 400
# DRIFT names the drift executable (default: drift on the PATH, else ./build/drift).
# sbatch options (partition, time, account) come from the usual SBATCH_* variables.
set -euo pipefail
shards= out=
while [ $# -gt 0 ]; do
  case "$1" in
    --shards) shards=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "slurm report: unknown option '$1' (--shards N --out DIR [-- report options])" >&2; exit 2 ;;
  esac
done
[[ "$shards" =~ ^[1-9][0-9]*$ ]] || { echo "slurm report: --shards wants a whole number above 0" >&2; exit 2; }
[ -n "$out" ] || { echo "slurm report: --out DIR is missing" >&2; exit 2; }
drift=${DRIFT:-$(command -v drift || echo "$(cd "$(dirname "$0")/../.." && pwd)/build/drift")}
[ -x "$drift" ] || { echo "slurm report: no drift executable at $drift (set DRIFT)" >&2; exit 2; }
mkdir -p "$out/shards" "$out/logs"
out=$(cd "$out" && pwd)

quote() { printf '%q ' "$@"; }
options=$(quote "$@")
array=$(sbatch --parsable --job-name=drift-report --array=0-$((shards - 1)) --cpus-per-task=1 \
  --output="$out/logs/shard-%a.log" \
  --wrap "$(quote "$drift") report --shard \$((SLURM_ARRAY_TASK_ID + 1))/$shards --jobs \${SLURM_CPUS_PER_TASK:-1} --out $(quote "$out/shards") $options")
merge=$(sbatch --parsable --job-name=drift-report-merge --dependency=afterok:"${array%%;*}" --kill-on-invalid-dep=yes \
  --output="$out/logs/merge.log" \
  --wrap "$(quote "$drift") report merge $(quote "$out/shards") --out $(quote "$out")")
echo "submitted: shards job ${array%%;*} (array of $shards), merge job ${merge%%;*}; the report goes to $out/report.md"
