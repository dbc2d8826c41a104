* What reaches a log: console help only with loghelp on, view pages
* always; and the KMCL alias files behind {findalias}.
log using session.log, text
chelp logged
_view help logged
_view notes_missing.txt
set loghelp on
chelp logged
log close
type session.log
display "{findalias word}"
display "[{findalias nothing}]"
