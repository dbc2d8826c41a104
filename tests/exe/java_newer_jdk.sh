#!/usr/bin/env bash
# The Java uses on a JDK of release 24 or later, whose runtime refuses a
# security manager: the script tests of javacall and the toolkit, of the
# document writer and the project store, of the project manager and of
# Markdown documents run with JAVA_HOME naming that JDK (each such JDK
# under /usr/lib/jvm, or the one KORVA_TEST_NEWER_JDK names) and must give
# their expected logs. Skipped, saying so, where there is none.
source "$(dirname "$0")/lib/common.sh" "$1"
tests=$(cd "$(dirname "$0")/.." && pwd)

release() {  # release HOME: the major release from HOME/release, else nothing
  sed -n 's/^JAVA_VERSION="\([0-9]*\).*/\1/p' "$1/release" 2>/dev/null
}
homes=()
for home in ${KORVA_TEST_NEWER_JDK:-} /usr/lib/jvm/*; do
  [ -f "$home/lib/server/libjvm.so" ] || continue
  r=$(release "$home")
  [ -n "$r" ] && [ "$r" -ge 24 ] || continue
  real=$(readlink -f "$home")
  case " ${homes[*]:-} " in *" $real "*) continue ;; esac
  homes+=("$real")
done
if [ ${#homes[@]} = 0 ]; then
  echo "no JDK of release 24 or later (under /usr/lib/jvm or in KORVA_TEST_NEWER_JDK); skipped"
  exit 77
fi
[ -f "${KORVA_TEST_JAVA_JAR:-}" ] || { echo "no test classes (KORVA_TEST_JAVA_JAR); skipped"; exit 77; }

for home in "${homes[@]}"; do
  echo "JDK $(release "$home"): $home"
  for dofile in "$tests"/scripts/java/*.do "$tests"/scripts/docx/*.do \
      "$tests"/scripts/window/projmanager.do "$tests"/scripts/docs/dyndo_html.do; do
    name=${dofile#"$tests"/scripts/}
    JAVA_HOME="$home" "$tests/run_script_test.sh" "$korva" "$dofile" > out.txt 2>&1
    rc=$?
    # A script test whose set-up finds what it needs missing is skipped.
    [ $rc = 77 ] && continue
    check "$name with JDK $(release "$home")" test $rc = 0 || cat out.txt
  done
done
exit $fail
