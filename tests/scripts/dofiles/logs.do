log query
log using session, text
display "one"
log using session.kmcl, kmcl name(markup)
display as result "two"
log query
log query _all
display "numlogs=" r(numlogs) " status1=" r(status1) " type2=" r(type2) " name2=" r(name2)
log off
display "only in the kmcl log"
log off
log on
log close markup
log close
log query
quietly log using plain.log, name(p)
quietly log using marked.txt, kmcl name(m)
log query _all
quietly log close _all
cmdlog using cmds
display "in the command log"
cmdlog off
display "not in the command log"
cmdlog on
cmdlog query
cmdlog close
