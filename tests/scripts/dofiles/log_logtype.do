* set logtype chooses the format of a log opened without text or kmcl
set logtype text
display c(logtype)
quietly log using plain
quietly log using other.kmcl, name(ext)
quietly log using marked, kmcl name(asked)
quietly log using named.txt, name(bytype)
log query _all
quietly log close _all
set logtype kmcl
quietly log using again
quietly log using again.log, name(ext)
quietly log using again.txt, text name(asked)
log query _all
quietly log close _all
