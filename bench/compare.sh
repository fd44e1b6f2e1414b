#!/usr/bin/env bash
# Times polyprim, the term-by-term polyprim_tree and the FLINT yardstick on
# the same inputs in one run, and prints a markdown table with wall time, peak
# memory and the ratios to the yardstick. Asserts no timing; it stops only if
# the yardstick miscounts on the small inputs of check_yardstick.py.
#   bench/compare.sh [build directory [input name ...]]
# The build directory defaults to build-bench; input names (files of
# bench/inputs without .txt) pick some of the cases below.
# Every run is held to 120 s and 4 GB of address space: a program that cannot
# finish within them is shown as over the limit instead of stalling the
# machine. A run that finishes within 2 s is repeated by hyperfine (median);
# a slower one is reported from its single limited run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build-bench}
shift || true
chosen=("$@")
time_limit=120
memory_limit_kb=4000000
repeat_below_seconds=2

install_missing_tools() {
  local missing=()
  command -v hyperfine >/dev/null || missing+=(hyperfine)
  [ -x /usr/bin/time ] || missing+=(time)
  [ -f /usr/include/flint/fmpq_mpoly.h ] || missing+=(libflint-dev)
  dpkg -s libbenchmark-dev >/dev/null 2>&1 || missing+=(libbenchmark-dev)
  [ ${#missing[@]} -eq 0 ] && return
  echo "installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Without hyperfine the figures come from a loop of runs instead.
  "${sudo[@]}" apt-get install -y "${missing[@]}" >&2 || echo "apt-get failed; going on without" >&2
}

build_programs() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPOLYPRIM_BENCH=ON >/dev/null
  cmake --build "$build" -j6 --target polyprim polyprim_tree polyprim_threads flint_yardstick >/dev/null
}

# name and binary; the yardstick is the last entry, the one the ratios use
programs=(
  "polyprim $build/polyprim"
  "polyprim_tree $build/tests/polyprim_tree"
  "yardstick $build/bench/yardstick/flint_yardstick"
)

# input file under bench/inputs, then what it is
cases=(
  "constant|1. (the floor: start-up, reading, writing)"
  "product_of_10_decimal_planes|product of 10 planes, one-decimal coefficients (4^10 summands)"
  "product_of_12_decimal_planes|product of 12 such planes (16.8 million summands)"
  "product_of_14_decimal_planes|product of 14 such planes (268 million summands)"
  "square_to_the_17th|((x+y+z+1)^2)^17 (3.1 million summands)"
  "random_sum_200k|sum of 200,000 monomials, integer coefficients, order 6"
  "product_of_10_planes|product of 10 planes, integer coefficients 1 to 5"
  "product_of_20_planes|product of 20 planes, integer coefficients 1 to 5"
  "sum_of_squares_to_the_400th|(x^2+y^2+z^2-1)^400."
  "power_200_cubed|(y+1)^200^3."
  "power_of_sum_2000|(x+y+z+1)^2000."
  "power_4342|(x+1+1)^4342."
  "negligible_product_of_31_sums|1e-11 times 31 sums of a variable and 1 (2^31 summands, each negligible)"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The streaming inputs, timed again on 1, 2, 4, 8 and all threads.
stream_cases=(product_of_10_decimal_planes product_of_12_decimal_planes product_of_14_decimal_planes
              square_to_the_17th negligible_product_of_31_sums)
thread_counts=(1 2 4 8 "$(nproc)")

# One run under the limits. Leaves the program's output in $work/NAME.out and
# .err and sets status, seconds and peak_kb.
limited_run() {
  local name=$1 program=$2 input=$3 start end
  start=$(date +%s%N)
  if /usr/bin/time -f %M -o "$work/peak" sh -c 'ulimit -v "$1"; exec timeout "$2" "$3" <"$4" >"$5" 2>"$6"' \
       sh "$memory_limit_kb" "$time_limit" "$program" "$input" "$work/$name.out" "$work/$name.err"; then
    status=0
  else
    status=$?
  fi
  end=$(date +%s%N)
  seconds=$(python3 -c "print(($end - $start) / 1e9)")
  peak_kb=$(tail -n 1 "$work/peak")
}

# Why a run did not give a result, or nothing when it did. polyprim ends with
# status 1 after its order message and 3 after a floating-point trap: results.
failure_of_run() {
  local name=$1
  if [ "$status" -eq 124 ]; then
    echo "over ${time_limit} s"
  elif grep -qi "allocate" "$work/$name.out" "$work/$name.err" || grep -q "bad_alloc" "$work/$name.err"; then
    echo "over 4 GB ($(format_seconds "$seconds"))"
  elif [ "$name" = yardstick ] && [ "$status" -ne 0 ]; then
    echo "failed, status $status"
  elif [ "$status" -gt 3 ]; then
    echo "failed, status $status"
  fi
}

format_seconds() {
  python3 -c "
s = float('$1')
print('%.2f ms' % (s * 1e3) if s < 0.01 else '%.1f ms' % (s * 1e3) if s < 1 else '%.2f s' % s)"
}

format_megabytes() {
  python3 -c "m = $1 / 1024; print('%.1f MB' % m if m < 10 else '%.0f MB' % m)"
}

median_seconds() {
  local program=$1 input=$2
  if ! command -v hyperfine >/dev/null; then
    median_of_loop "$program" "$input"
    return
  fi
  hyperfine --style none --warmup 1 --min-runs 5 --max-runs 30 --ignore-failure --output null \
            --export-json "$work/hyperfine.json" "ulimit -v $memory_limit_kb; '$program' < '$input'" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/hyperfine.json"
}

# Median of nine runs, each timed with the start-up of a shell included (hyperfine
# subtracts that), so small figures come out a few milliseconds higher.
median_of_loop() {
  local program=$1 input=$2 start end times=()
  for _ in 1 2 3 4 5 6 7 8 9; do
    start=$(date +%s%N)
    sh -c 'ulimit -v "$1"; exec "$2" <"$3" >/dev/null 2>&1' sh "$memory_limit_kb" "$program" "$input" || true
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  python3 -c 'import statistics,sys; print(statistics.median(map(int, sys.argv[1:])) / 1e9)' "${times[@]}"
}

# What polyprim wrote: the primitive's first line or the fatal message.
result_of_polyprim() {
  local output=$work/polyprim.out
  if [ "$status" -eq 3 ]; then
    echo "floating-point trap"
  elif grep -q "^Failed to allocate" "$output"; then
    echo "allocation message"
  elif grep -q "^Polynomial is of order" "$output"; then
    grep -m1 -o "order [0-9]*" "$output" | sed 's/$/ message/'
  else
    grep -m1 -oE "^(PLANE|QUADRIC|QUARTIC|POLY)( [0-9]+)?" "$output" || echo "status $status"
  fi
}

ratio() {
  python3 -c "r = $1 / $2 if $2 > 0 else None; print('-' if r is None else '%.1fx' % r if r < 10 else '%.0fx' % r)"
}

install_missing_tools
build_programs
python3 "$here/make_inputs.py"
python3 "$here/check_yardstick.py" "$build/bench/yardstick/flint_yardstick"

echo "Machine: $(nproc) cores, CPU \"$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')\"," \
     "$(free -g | awk '/^Mem:/ {print $2}') GB of memory; load average $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$(date -u '+%Y-%m-%d %H:%M') UTC; commit $(git -C "$root" rev-parse --short HEAD)."
echo
header="| input"
rule="|---"
for entry in "${programs[@]}"; do
  header+=" | ${entry%% *}"
  rule+="|---"
done
for entry in "${programs[@]::${#programs[@]}-1}"; do
  header+=" | ${entry%% *} / yardstick (time, memory)"
  rule+="|---"
done
echo "$header | polyprim writes | same bytes as polyprim_tree |"
echo "$rule|---|---|"

for entry in "${cases[@]}"; do
  file=${entry%%|*}
  if [ ${#chosen[@]} -gt 0 ] && [[ ! " ${chosen[*]} " =~ " $file " ]]; then continue; fi
  input=$here/inputs/$file.txt
  row="| ${entry#*|}"
  declare -A time_of=() memory_of=()
  polyprim_result="-"
  for program_entry in "${programs[@]}"; do
    read -r name program <<<"$program_entry"
    echo "$file: $name" >&2
    limited_run "$name" "$program" "$input"
    [ "$name" = polyprim ] && polyprim_result=$(result_of_polyprim)
    failure=$(failure_of_run "$name")
    if [ -n "$failure" ]; then
      row+=" | $failure"
      echo "failed" >"$work/$name.status"
      continue
    fi
    echo "$status" >"$work/$name.status"
    runs=""
    if python3 -c "import sys; sys.exit(0 if $seconds < $repeat_below_seconds else 1)"; then
      seconds=$(median_seconds "$program" "$input")
    else
      runs=" (1 run)"
    fi
    time_of[$name]=$seconds
    memory_of[$name]=$peak_kb
    cell="$(format_seconds "$seconds")$runs, $(format_megabytes "$peak_kb")"
    [ "$name" = yardstick ] && cell+=", $(tail -n 1 "$work/$name.out") terms"
    row+=" | $cell"
  done
  for program_entry in "${programs[@]::${#programs[@]}-1}"; do
    name=${program_entry%% *}
    if [ -n "${time_of[$name]:-}" ] && [ -n "${time_of[yardstick]:-}" ]; then
      row+=" | $(ratio "${time_of[$name]}" "${time_of[yardstick]}"), $(ratio "${memory_of[$name]}" "${memory_of[yardstick]}")"
    else
      row+=" | -"
    fi
  done
  same="-"
  if [ "$(cat "$work/polyprim.status")" != failed ] && [ "$(cat "$work/polyprim_tree.status")" != failed ]; then
    same=no
    cmp -s "$work/polyprim.out" "$work/polyprim_tree.out" && cmp -s "$work/polyprim.err" "$work/polyprim_tree.err" &&
      cmp -s "$work/polyprim.status" "$work/polyprim_tree.status" && same=yes
  fi
  echo "$row | $polyprim_result | $same |"
  unset time_of memory_of
done

# Median seconds of polyprim_threads COUNT on the input, by hyperfine.
median_on_threads() {
  hyperfine --style none --warmup 1 --min-runs 5 --max-runs 20 --output null --export-json "$work/threads.json" \
            "'$build/bench/polyprim_threads' $1 < '$2'" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/threads.json"
}

if ! command -v hyperfine >/dev/null; then
  echo
  echo "(The streaming rows on 1, 2, 4, 8 and all threads need hyperfine.)"
  exit 0
fi
echo
echo "Streaming on a fixed number of threads (bench/threads_main.cpp), beside the yardstick:"
echo
header="| input"
rule="|---"
for count in "${thread_counts[@]}"; do
  header+=" | $count thread$([ "$count" = 1 ] || echo s)"
  rule+="|---"
done
echo "$header | yardstick | all threads / yardstick | 1 thread / 8 threads | same bytes on every count |"
echo "$rule|---|---|---|---|"
for file in "${stream_cases[@]}"; do
  if [ ${#chosen[@]} -gt 0 ] && [[ ! " ${chosen[*]} " =~ " $file " ]]; then continue; fi
  input=$here/inputs/$file.txt
  echo "$file: threads" >&2
  row="| $file"
  same=yes
  declare -A on=()
  for count in "${thread_counts[@]}"; do
    "$build/bench/polyprim_threads" "$count" <"$input" >"$work/threads_$count.out" 2>&1 || true
    cmp -s "$work/threads_1.out" "$work/threads_$count.out" || same=no
    on[$count]=$(median_on_threads "$count" "$input")
    row+=" | $(format_seconds "${on[$count]}")"
  done
  yardstick_seconds=$(median_seconds "$build/bench/yardstick/flint_yardstick" "$input")
  all=${thread_counts[${#thread_counts[@]}-1]}
  row+=" | $(format_seconds "$yardstick_seconds") | $(ratio "${on[$all]}" "$yardstick_seconds") | $(ratio "${on[1]}" "${on[8]}") | $same |"
  echo "$row"
  unset on
done
