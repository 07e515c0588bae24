#!/usr/bin/env bash
# Runs both engines on every case of the shared reference-times table (the
# instance, task and query argument of each row) with a time limit, and
# writes one TSV row per run; engines_table.py turns it into the per-family
# and per-task table. Usage:
#   bench/engines.sh [-b BIN] [-t SECONDS] [-j PARALLEL] [-e "sat search"] [-o FILE] [-r TSV]
#                    [-k "TASKS"] (only these tasks)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin="$root/build/tarvind"
limit=30
par=4
engines="sat search"
ref="$root/../shared/benchmarks/reference-times.tsv"
out="$here/out/engines.tsv"
tasks=""
while getopts "b:t:j:e:o:r:k:" opt; do
  case $opt in
    b) bin=$OPTARG ;; t) limit=$OPTARG ;; j) par=$OPTARG ;; e) engines=$OPTARG ;;
    o) out=$OPTARG ;; r) ref=$OPTARG ;; k) tasks=$OPTARG ;; *) exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "no executable tarvind at $bin" >&2; exit 1; }
inst="$(dirname "$ref")/instances"
mkdir -p "$(dirname "$out")"
export bin limit inst

one() {  # family instance task arg engine
  local f="$inst/$1/$2.apx" args t0 t1 ans status tmp
  tmp=$(mktemp)
  args=(-p "$3" -f "$f" --engine "$5")
  [ -n "$4" ] && args+=(-a "$4")
  t0=$(date +%s.%N)
  timeout "$limit" "$bin" "${args[@]}" >"$tmp" 2>/dev/null
  status=$?
  t1=$(date +%s.%N)
  ans=$(tail -n 1 "$tmp")
  rm -f "$tmp"
  # EE answers are compared by a digest of their sorted extensions.
  if [[ "$3" == EE-* ]]; then
    ans=$(printf '%s\n' "$ans" | sed 's/^\[\[//; s/\]\]$//; s/\],\[/\n/g' |
          while IFS= read -r e; do printf '%s\n' "$e" | tr ',' '\n' | sort | tr '\n' ','; echo; done |
          sort | md5sum | cut -c1-12)
  elif [[ "$3" == SE-* ]]; then
    ans=${ans:0:12}
  fi
  [ "$status" -ne 0 ] && ans="-"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%.3f\t%s\n' "$1" "$2" "$3" "$4" "$5" \
    "$([ "$status" -eq 0 ] && echo ok || echo timeout)" "$(echo "$t1 - $t0" | bc)" "$ans"
}
export -f one

printf 'family\tinstance\ttask\targ\tengine\tstatus\tseconds\tanswer\n' >"$out"
# Fields joined by \037: tab is whitespace to read, which merges empty fields.
grep -v '^#' "$ref" | tail -n +2 |
  awk -F'\t' -v engines="$engines" -v tasks=" $tasks " 'BEGIN { n = split(engines, e, " ") }
    tasks != "  " && index(tasks, " " $3 " ") == 0 { next }
    { for (i = 1; i <= n; ++i) printf "%s\037%s\037%s\037%s\037%s\n", $1, $2, $3, $4, e[i] }' |
  xargs -P "$par" -d '\n' -I{} bash -c 'IFS=$'"'"'\037'"'"' read -r a b c d e <<<"{}"; one "$a" "$b" "$c" "$d" "$e"' >>"$out"
echo "wrote $out" >&2
