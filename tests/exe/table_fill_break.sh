#!/usr/bin/env bash
# Break stops a table fill from the dataset while it walks observation
# ranges that a selection keeps almost none of (10^11 observations to
# test): the PDF and the document fill both end at once with the Break
# return code.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1
for call in '_pdf_table_set_data(-1, 0, 1, J(100000, 1, .), 1, "x")' \
            '_docx_add_data(d, 0, 1, J(100000, 1, .), 1, 0, "x")'; do
  cat > job.do <<EOF
set obs 1000000
generate byte x = 0
display "started"
kavu
d = _docx_new()
$call
end
display "after"
EOF
  break_batch_job 1
  check "Break ends $call" test "$break_ended" = 1
  check "the fill stops with r(1) ($call)" grep -qx 'r(1);' job.log
done
[ "$fail" = 0 ] || cat job.log
exit $fail
