* class exit hands a number, a text or an object to the caller; a
* reference to an object expands through its macroexpand program.
global S_ADO "clsdir;BASE"
.r = .rv.new
display "`.r.num' / `.r.txt' / `.r'"
display "`.r.join' / `.r.member' / `.r.d'"
.v = .r.obj
display "`.v.arrnels' `.v[1]' `.v[2]'"
.u = .r.num
display "`.u'"
* The value is cleared after each statement: a program that leaves none
* gives the missing value, not the 5 before.
.w = .r.quiet
display "`.w'"
.r.bad
.r.early
class free _all
debug class, summary
