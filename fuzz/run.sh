#!/usr/bin/env bash
# Fuzzes polyprim for a while:
#   fuzz/run.sh SECONDS [WORKERS]          (default: 60 seconds, 1 worker)
# Builds the target into build-fuzz/ (or $FUZZ_DIR), seeds the corpus there
# from the golden inputs of both programs (copied, so that the test
# directories stay as they are), and fuzzes. Crashes, leaks and timeouts land
# in artifacts/ there; with one worker the first one ends the run with a
# failure, with several (libFuzzer's fork mode) the run goes on and collects
# them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
workers=${2:-1}
out=${FUZZ_DIR:-$root/build-fuzz}
"$root/fuzz/build.sh" "$out" >/dev/null
mkdir -p "$out/corpus" "$out/artifacts"
# Golden inputs that the target, which expands every input term by term
# under the sanitizers, would run for longer than its time limit are left
# out: powers of sums above 34 whose millions of summands fit its budget.
slow_seeds=" power_of_three_summands_less_itself power_of_a_cancelling_sum_less_itself
 power_of_four_summands_less_itself negligible_lead_of_power_of_long_power
 order_of_cancelling_powers_top_rows order_of_cancelling_powers_bottom_rows
 cancelling_difference_of_half_a_billion_monomials exponent_past_limit_beyond_memory "
for seed in "$root"/tests/golden/*.in; do
  name=${seed##*/}
  [[ "$slow_seeds" == *" ${name%.in}"[[:space:]]* ]] || cp "$seed" "$out/corpus/"
done
for seed in "$root"/tests/check_golden/*.in; do cp "$seed" "$out/corpus/check_${seed##*/}"; done

# The fuzz build handles SIGFPE itself; sanitizers and libFuzzer must not.
# malloc_limit_mb stops a single runaway allocation (the record heap already
# caps the nodes of one run); short allocation stacks keep ASan's malloc cheap.
export ASAN_OPTIONS=${ASAN_OPTIONS:-handle_sigfpe=0:detect_leaks=1:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-handle_sigfpe=0:print_stacktrace=1}
flags=(-max_len=4096 -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=1024
       -handle_fpe=0 -close_fd_mask=2 -dict="$root/fuzz/polyprim.dict"
       -max_total_time="$seconds" -artifact_prefix="$out/artifacts/" -print_final_stats=1)
if [ "$workers" -gt 1 ]; then
  flags+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
"$out/polyprim_fuzz" "${flags[@]}" "$out/corpus"
