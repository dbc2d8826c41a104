#!/usr/bin/env bash
# Without Qt 6 the terminal program and the unit tests still configure and
# build, and the terminal program links no source of ui/'s subfolders (the
# desktop's Qt code). The source tree is configured into a scratch folder
# with Qt hidden from CMake; the build's commands are only listed (ninja -t commands), not run.
source "$(dirname "$0")/lib/common.sh" "$1"
src=$(cd "$(dirname "$0")/../.." && pwd)

command -v ninja >/dev/null || { echo "ninja not found"; exit 77; }
cmake -S "$src" -B "$work/b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON > cfg.txt 2>&1
rc=$?
check "configures without Qt (status $rc)" test "$rc" -eq 0
check "says the desktop is left out" grep -q "Qt 6 not found" cfg.txt
check "no korva-gui target" bash -c "! ninja -C '$work/b' -t targets all 2>/dev/null | grep -q '^korva-gui:'"
# Every command that building korva and korva_unit would run (the
# commands are listed, not run).
ninja -C "$work/b" -t commands korva korva_unit > plan.txt 2> plan_err.txt
rc=$?
check "korva and korva_unit can be built (status $rc)" test "$rc" -eq 0
check "the plan links korva" grep -q -- "-o korva " plan.txt
check "the plan links korva_unit" grep -q -- "-o korva_unit " plan.txt

# What korva is built from: of ui/, only its top level.
ninja -C "$work/b" -t commands korva > korva_plan.txt 2>&1
grep -o 'ui/[^ ]*\.cpp' korva_plan.txt | sort -u > ui_sources.txt || true
check "korva builds ui/korva_main.cpp" grep -qx 'ui/korva_main\.cpp' ui_sources.txt
check "korva builds no ui/ subfolder source" bash -c "! grep -q '^ui/[^/]*/' ui_sources.txt"
# Nor does anything in the build file compile a subfolder of ui/.
check "no ui/ subfolder is compiled at all" bash -c "! grep -q 'ui/[a-z_]*/[a-z_]*\.cpp' '$work/b/build.ninja'"
exit $fail
