* A one-line if runs its command as the rest of its own line: a failing
* command's code is reported once, for the line, whatever is in front.
if 1 nosuch
if 1 display x
capture noisily if 1 nosuch
display _rc
quietly if 1 nosuch
noisily if 1 nosuch
if 0 nosuch
* A loop behind it reports once, after the loop.
if 1 foreach x in a b {
  display "`x'"
  nosuch
}
* The lines of a do-file that the command runs report as their own.
if 1 do fails
* rmsg reports the line once, with its timing.
set rmsg on
if 1 display "timed"
if 1 nosuch
set rmsg off
* The same in a do-file and in a program.
do single_line_if_file
program define failing_if
  if 1 nosuch
  display "not reached"
end
failing_if
