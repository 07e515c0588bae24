#!/usr/bin/env bash
# Reading at 100k to 3.2M arguments (the symmetric family of families.py:
# 3 attacks per argument), APX against i23 and against the yardstick loops
# of read_loop.c. Per size and format: the median over REPEAT runs of the
# reader alone (Framework::from_file, which only reads), the command line's
# "runtime parsing" (reading plus the attack index), the yardstick loop, the
# command line's peak resident size and, for APX, the loop that also puts
# every name's hash into a table (read_loop --apx-table); then the growth
# exponents fitted over the sizes (least squares on the logarithms).
#   bench/read_scaling.sh [-B BUILD] [-r REPEAT] [-s "SIZES"]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build"
repeat=3
sizes="100000 320000 1000000 3200000"
while getopts "B:r:s:h" opt; do
  case $opt in
    B) build=$OPTARG ;;
    r) repeat=$OPTARG ;;
    s) sizes=$OPTARG ;;
    *) echo "usage: $0 [-B BUILD] [-r REPEAT] [-s \"SIZES\"]" >&2; exit 2 ;;
  esac
done
gen="$here/out/gen"
mkdir -p "$gen"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/read_loop" "$here/read_loop.c" || exit 1
c++ -O2 -std=c++17 -I"$root/include" -I"$build/generated" -o "$tmp/read_library" "$here/read_library.cpp" \
  -L"$build" -ltarvind -Wl,-rpath,"$build" || exit 1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf 'args\tattacks\tformat\treader_ms\tcli_parsing_ms\tloop_ms\tcli_peak_kb\treader_ns_per_attack\ttable_loop_ms\n' | tee "$tmp/table"
for n in $sizes; do
  for fmt in af apx; do
    f="$gen/symmetric_$n.$fmt"
    if [ ! -s "$f" ]; then
      if [ "$fmt" = apx ]; then python3 "$here/families.py" symmetric "$n" --apx -o "$f"
      else python3 "$here/families.py" symmetric "$n" -o "$f"; fi
    fi
    m=$(grep -c '^[0-9]\|^att(' "$f")
    loop_flag=""
    [ "$fmt" = apx ] && loop_flag="--apx"
    : >"$tmp/r"; : >"$tmp/p"; : >"$tmp/l"; : >"$tmp/m"; : >"$tmp/t"
    for _ in $(seq "$repeat"); do
      "$tmp/read_library" "$f" | awk -F'\t' '$1 == "from_file" { print $2 + 0 }' >>"$tmp/r"
      /usr/bin/time -f 'rss %M' "$build/tarvind" -p SE-GR -f "$f" >/dev/null 2>"$tmp/err"
      sed -n 's/^runtime parsing:\t\([0-9]*\)ms/\1/p' "$tmp/err" >>"$tmp/p"
      sed -n 's/^rss \([0-9]*\)/\1/p' "$tmp/err" >>"$tmp/m"
      # shellcheck disable=SC2086
      "$tmp/read_loop" $loop_flag "$f" 2>&1 >/dev/null | sed -n 's/^loop: \([0-9]*\)ms/\1/p' >>"$tmp/l"
      if [ "$fmt" = apx ]; then
        "$tmp/read_loop" --apx-table "$f" 2>&1 >/dev/null | sed -n 's/^loop: \([0-9]*\)ms/\1/p' >>"$tmp/t"
      fi
    done
    t=-
    [ -s "$tmp/t" ] && t=$(median <"$tmp/t")
    r=$(median <"$tmp/r")
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$n" "$m" "$fmt" "$r" "$(median <"$tmp/p")" "$(median <"$tmp/l")" \
      "$(median <"$tmp/m")" "$(awk -v r="$r" -v m="$m" 'BEGIN { printf "%.0f", r * 1e6 / m }')" "$t" | tee -a "$tmp/table"
  done
done
echo
echo "APX reader against the loop and against the i23 reader per attack:"
awk -F'\t' 'NR > 1 { r[$1 "," $3] = $4; l[$1 "," $3] = $6; m[$1 "," $3] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
  END { for (i = 1; i <= k; i++) { n = order[i]; a = n ",apx"; f = n ",af"
          if (l[a] > 0 && r[f] > 0 && m[a] > 0 && m[f] > 0)
            printf "  %s: apx/loop %.2f, apx/i23 per attack %.2f\n", n, r[a] / l[a], (r[a] / m[a]) / (r[f] / m[f]) } }' "$tmp/table"
echo
echo "growth exponents (time against arguments):"
for fmt in af apx; do
  cols="4 5 6"
  [ "$fmt" = apx ] && cols="4 5 6 9"
  for col in $cols; do
    awk -F'\t' -v fmt="$fmt" -v col="$col" 'NR > 1 && $3 == fmt && $col > 0 {
        x = log($1); y = log($col); n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
      END { name = col == 4 ? "reader" : col == 5 ? "cli_parsing" : col == 6 ? "loop" : "table_loop"
            if (n > 1) printf "  %s %s: %.2f\n", fmt, name, (n * sxy - sx * sy) / (n * sxx - sx * sx) }' "$tmp/table"
  done
done
