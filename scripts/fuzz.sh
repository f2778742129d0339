#!/usr/bin/env bash
# Fuzzes every format the program reads: builds the libFuzzer harnesses of fuzz/ with clang
# (AddressSanitizer, UndefinedBehaviorSanitizer), then runs each one for SECONDS (default 60)
# with one worker a core, niced, and prints one line a harness: executions, coverage, findings.
#
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]
#
# New corpus entries and findings stay out of the repository, in the cache folder
# ${DUPLORA_FUZZ_CACHE:-~/.cache/duplora-fuzz}: corpus/<harness>/ grows from run to run, and
# findings/<harness>/ keeps each crash, leak, timeout or broken check as a file. A finding is
# replayed with  build-fuzz/fuzz/fuzz_<harness> FILE ; once mended, the file goes into
# fuzz/regressions/<harness>/ so that the test command replays it for ever.
# DUPLORA_FUZZ_RUNS (default 10000000) stops a harness at that many executions in all;
# DUPLORA_FUZZ_JOBS (default 2) is the number of workers, one a core.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
runs=${DUPLORA_FUZZ_RUNS:-10000000}
jobs=${DUPLORA_FUZZ_JOBS:-2}
cache=${DUPLORA_FUZZ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duplora-fuzz}
all=(object_list korval_ini rule_file exception_file unit_database phonetic_string text
     wave_file terminal_keys registry pho_line diphone_voice tts_nrl tts_exc tts_abr tts_pro
     tts_dfn tts_text)
if (($#)); then harnesses=("$@"); else harnesses=("${all[@]}"); fi

bash scripts/install-deps.sh --fuzz >&2
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# The seeds come from the drive folder of the normal build.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
nice -n 19 cmake --build build -j2 --target fuzz_seed_corpus >&2
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUPLORA_FUZZ=ON -DDUPLORA_BUILD_VOICE=OFF -DDUPLORA_BUILD_BENCH=OFF "${launcher[@]}" \
  >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=(--target "fuzz_$h"); done
nice -n 19 cmake --build build-fuzz -j2 "${targets[@]}" >&2

# The harnesses' own drive folders are written for every input: memory is faster than a disk.
if [[ -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
# A small quarantine (freed memory is held back 16 MB, not 256 MB, before it is used again) and
# shorter allocation stacks: a harness that builds the whole program for each input otherwise
# spends most of its time mapping and clearing fresh memory. A use after free is still caught
# while the freed block is among the last 16 MB freed, which is all of one input's memory.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16:malloc_context_size=10
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

printf '%-16s %12s %9s %9s\n' harness executions coverage findings
for h in "${harnesses[@]}"; do
  corpus=$cache/corpus/$h
  findings=$cache/findings/$h
  logs=$cache/logs/$h
  mkdir -p "$corpus" "$findings" "$logs"
  rm -f "$logs"/fuzz-*.log
  # Two workers share the corpus folder; the seeds and regressions are read, never written.
  inputs=("$corpus")
  for d in "$root/fuzz/seeds/$h" "$root/build/fuzz/seeds/$h" "$root/fuzz/regressions/$h"; do
    if [[ -d $d ]]; then inputs+=("$d"); fi
  done
  (cd "$logs" && nice -n 19 "$root/build-fuzz/fuzz/fuzz_$h" -jobs="$jobs" -workers="$jobs" \
     -max_total_time="$seconds" -runs=$((runs / jobs)) -timeout=10 -rss_limit_mb=2048 \
     -dict="$root/fuzz/dict/$h.dict" -artifact_prefix="$findings/" -reload=1 \
     -print_final_stats=1 "${inputs[@]}" >/dev/null 2>&1 || true)
  execs=0
  coverage=0
  for log in "$logs"/fuzz-*.log; do
    [[ -f $log ]] || continue
    n=$( (grep -a 'stat::number_of_executed_units' "$log" || true) | awk '{print $2}' | tail -1)
    c=$( (grep -ao 'cov: [0-9]*' "$log" || true) | awk '{print $2}' | sort -n | tail -1)
    execs=$((execs + ${n:-0}))
    if ((${c:-0} > coverage)); then coverage=${c:-0}; fi
  done
  found=$(find "$findings" -type f | wc -l)
  printf '%-16s %12d %9d %9d\n' "$h" "$execs" "$coverage" "$found"
done
echo "corpus and findings: $cache"
