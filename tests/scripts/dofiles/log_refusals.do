quietly log using old, text
display "the old content"
quietly log close
quietly log using l1, text name(l1)
quietly log using l2, text name(l2)
quietly log using l3, text name(l3)
quietly log using l4, text name(l4)
quietly log using l5, text name(l5)
log using old, text replace
log using other, text name(l1)
quietly log close _all
log using old, text
log using two, text kmcl
log off
log close
log close <unnamed>
log off <unnamed>
cmdlog off
cmdlog close
log query nosuch
log close bad-name
log close 1abc
log on abcdefghijabcdefghijabcdefghijabc
log frobnicate
log query _all extra
cmdlog using cmds, name(x)
* full.log is a link to /dev/full: a log is never added to through a link.
log using full, text append
display "this write fails"
display "no second report"
log query
log close
