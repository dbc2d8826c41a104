#!/usr/bin/env bash
# Batch runs of do-files: the log holds the echoed commands (every comment
# form, continuation lines, the ; delimiter) and their output, is named
# after the do-file in the current folder, is current at every prompt
# while a later line still runs, and records a failing line with its
# return code; the exit status follows the batch command.
files=$(cd "$(dirname "$0")" && pwd)/lines_batch.files
source "$(dirname "$0")/lib/common.sh" "$1"
# The log without the empty lines that start-up writes before the first
# prompt.
body() { sed '/./,$!d' "$1"; }

# Comment forms and the delimiter, in a folder of its own.
mkdir sub
cp "$files/job.do" sub/job.do
"$korva" -q -b do sub/job.do < /dev/null > out.txt 2> err.txt
rc=$?
check "comments: status 0 (got $rc)" test "$rc" -eq 0
check "comments: job.log in the current folder" test -f job.log
check "comments: no log beside the do-file" test ! -e sub/job.log
body job.log > job.body
check "comments: log content" diff -u "$files/job.log.expected" job.body
check "comments: text log lines end in LF only" bash -c '! grep -q $'"'"'\r'"'"' job.log'

# The log is current at every prompt: the output before a long command is
# in the file while that command runs.
printf 'display "before"\nsleep 3000\ndisplay "after"\n' > slow.do
"$korva" -q -b do slow.do < /dev/null > /dev/null 2>&1 &
pid=$!
sleep 1.5
check "flush: output before the long command is in the log" grep -qx "before" slow.log
check "flush: the prompt of the long command is in the log" grep -qx ". sleep 3000" slow.log
check "flush: later output not yet" bash -c '! grep -qx "after" slow.log'
wait "$pid"
check "flush: later output at the end" grep -qx "after" slow.log

# A failing line: its message and code in the log, the do-file stops there,
# status 1.
printf 'display 1\nnosuchcommand\ndisplay 2\n' > bad.do
"$korva" -q -b do bad.do < /dev/null > out.txt 2> err.txt
rc=$?
check "failing line: status 1 (got $rc)" test "$rc" -eq 1
check "failing line: message" grep -qx "command nosuchcommand is unrecognized" bad.log
check "failing line: return code" grep -qx "r(199);" bad.log
check "failing line: the rest of the do-file does not run" bash -c '! grep -qx "2" bad.log'
exit $fail
