* shell escapes are refused in batch mode, with a note and return code 0
!echo hi
display _rc
shell echo hi
shell !echo hi
! echo hi
capture !echo hi
display _rc
xshell echo hi
winexec echo hi
display "still running"
