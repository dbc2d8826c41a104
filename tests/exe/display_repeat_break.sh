#!/usr/bin/env bash
# Break stops a display whose _dup counts multiply into billions of items:
# each kind of repeated item (a string, a character, a quote, a number, a
# run of blanks, line ends; into the Results window or into a macro) ends
# with the Break line and r(1) instead of running on; a count multiplied
# past the largest integer stays there instead of wrapping round.
source "$(dirname "$0")/lib/common.sh" "$1"

dups='_dup(400) _dup(400) _dup(400) _dup(400)'
# Counts past the largest integer stay at the largest, not wrapped round.
many="$dups $dups"
while IFS='|' read -r what line; do
  printf 'display "started"\n%s\ndisplay "not reached"\n' "$line" > job.do
  break_batch_job
  check "$what: ends after Break" test "$break_ended" -eq 1
  check "$what: Break shown" grep -q -e '--Break--' job.log
  check "$what: rest of the do-file skipped" sh -c '! grep -q "^not reached" job.log'
done <<ROWS
string into a macro|local m : display $dups "ab"
character into a macro|local m : display $dups _char(65)
string|quietly display $dups "ab"
string laid out|quietly display $dups %20s "ab"
character|quietly display $dups _char(65)
quote|quietly display $dups _quote
number|quietly display $dups 1
blanks|quietly display $dups _skip(400)
line ends|quietly display $dups _newline(400)
count past the largest|local m : display $many "ab"
ROWS
exit $fail
