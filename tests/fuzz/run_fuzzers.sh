#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder at once, each for SECONDS
# seconds from its seed corpus (new inputs and crash files go to a work
# folder, never into the seeds), with the dictionary dict/NAME.dict when
# there is one; the dataset file reader, whose inputs are whole files, gets
# three times as long, and the macro expander twelve times: its faults need
# nested references that take minutes to build. One input may take 10
# seconds of processor time, the regular-expression engine 60: a pattern
# that backtracks until the engine's step budget stops it runs that long in
# the instrumented build. The workbook readers' inputs may take 30: their
# seeds unpack to megabytes of XML, whose many small allocations take
# about 2 s alone in the instrumented build (most of it the kernel mapping
# fresh pages, as the sanitizer does not reuse freed memory at once).
# The limit counts the processor time of the thread that runs the inputs
# (KORVA_FUZZ_INPUT_CPU, read by tests/fuzz/limits/input_cpu_limit.cpp,
# which every target is linked with), not wall time: on a loaded machine an
# input of milliseconds has stood for over ten seconds waiting for a
# processor. An input over its
# limit is reported as libFuzzer reports a timeout (the input written as
# artifacts/timeout-HASH, its stack shown). libFuzzer's own wall-time
# limit stays for an input that waits without using the processor, set at
# ten times the processor limit and at least 300 seconds, beyond any
# stall; its slow-unit report (a unit of 10 seconds or more written as
# slow-unit-HASH) stays as well. The expression compiler takes inputs of up to 128 KiB,
# long enough to reach its nesting and code limits (its seeds hold the
# texts of 50,000 terms and 60,000 nots that once overflowed the stack);
# the workbook, graph-file, picture and font readers take whole files of up to
# 1 MiB (their seeds are workbooks of that order made to amplify), and so
# do the dynamic-document tags (a document's lines reach the line bound).
# The project-file reader takes files of up to 64 KiB (nesting to the
# reader's bound of 256 levels takes some 4 KiB).
# Fails when any target crashes or an input outlasts its limit.
# As many targets run at once as the memory the machine has free allows
# at 2.5 GB each (each may grow to its 2 GB limit; the sanitizer and the
# Java runtime take more beside it), the next starting when one ends: all
# 47 at once could exhaust a 23 GB machine, and the kernel then killed a
# target without a word from libFuzzer.
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/korva-fuzz.XXXXXX")
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/lsan.supp
pids=()
names=()
avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null)
slots=$(( ${avail_kb:-0} / 2621440 ))
[ "$slots" -ge 1 ] || slots=1
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 0.2; done
  name=$(basename "$exe")
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  seeds="$here/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  t=$seconds
  per_input=10
  max_len=()
  case $name in
    fuzz_dta_reader) t=$((seconds * 3)) ;;
    fuzz_macro_expand) t=$((seconds * 12)) ;;
    fuzz_regex) per_input=60 ;;
    fuzz_expr_compile) max_len=(-max_len=131072) ;;
    fuzz_xls_book|fuzz_xlsx_book) per_input=30 max_len=(-max_len=1048576) ;;
    fuzz_gph_reader|fuzz_doc_images|fuzz_font_files|fuzz_dyndoc_tags) max_len=(-max_len=1048576) ;;
    # The stand-in target of tests/fuzz/limits/input_limit_test.sh.
    fuzz_limit_probe) per_input=2 ;;
  esac
  wall=$((per_input * 10))
  [ $wall -ge 300 ] || wall=300
  # The project-file reader runs in a Java virtual machine, which uses
  # SIGSEGV, SIGBUS, SIGFPE and SIGILL itself and keeps memory for good.
  jvm=()
  asan=$ASAN_OPTIONS
  case $name in
    fuzz_project_file)
      max_len=(-max_len=65536)
      jvm=(-detect_leaks=0 -handle_segv=0 -handle_bus=0 -handle_fpe=0 -handle_ill=0)
      asan=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:abort_on_error=1 ;;
  esac
  dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  # The targets that draw text on the screen device add the suppressions of
  # lsan_screen.supp (the caches pango and cairo keep, which the others do
  # not reach).
  lsan=$LSAN_OPTIONS
  case $name in
    fuzz_gph_reader)
      cat "$here/lsan.supp" "$here/lsan_screen.supp" > "$work/$name/lsan.supp"
      lsan=suppressions=$work/$name/lsan.supp ;;
  esac
  KORVA_FUZZ_INPUT_CPU=$per_input ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan "$exe" -max_total_time="$t" -rss_limit_mb=2048 -timeout="$wall" -print_final_stats=1 "${dict[@]}" "${max_len[@]}" "${jvm[@]}" \
    -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" $seeds \
    >"$work/$name/log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}/log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "fuzz ${names[$i]}: FAILED; log and crash input in $work/${names[$i]}"
    grep -m1 -A30 -E 'ERROR: |runtime error|Timeout|out-of-memory' "$work/${names[$i]}/log"
  fi
done
if [ $status = 0 ]; then rm -rf "$work"; fi
exit $status
