#!/usr/bin/env bash
# Variables named to Kavu's dataset built-ins in a session where no command
# has yet parsed a line through the shared syntax context: the data made by
# Kavu itself or read by insheet. Each case runs in a fresh session and
# must give the variable's values, not "too many variables specified".
source "$(dirname "$0")/lib/common.sh" "$1"

printf 'a,s\n1.5,p\n2.5,q\n' > two.csv
kavu_made='kavu
kr_addobs(2)
(void) kr_addvar("double", "a")
(void) kr_addvar("str3", "s")
kr_store(., "a", (1.5 \ 2.5))
kr_sstore(., "s", ("p" \ "q"))'
read_in='insheet using two.csv, clear
kavu'

# loader | statements (";" between lines) | line expected in the log
cases=(
  'kavu_made|sum(kr_data(., "a"))|4'
  'kavu_made|kr_sdata(2, "s")|q'
  'kavu_made|kr_view(V=., ., "a");sum(V)|4'
  'kavu_made|kr_sview(V=., ., "s");V[2]|q'
  'read_in|sum(kr_data(., "a"))|4'
  'read_in|kr_sdata(2, "s")|q'
  'read_in|sum(kr_data(., "a", "a"))|4'
)
for c in "${cases[@]}"; do
  IFS='|' read -r loader stmt want <<< "$c"
  printf '%s\n%s\nend\n' "${!loader}" "${stmt//;/$'\n'}" > job.do
  rm -f job.log
  "$korva" -q -b do job.do < /dev/null > /dev/null 2>&1
  check "$loader, $stmt: gives \"$want\"" grep -qxF "  $want" job.log
  check "$loader, $stmt: no error" bash -c '! grep -q "^r(" job.log'
done
exit $fail
