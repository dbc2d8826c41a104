* Defaults of every kind, member programs seeing changed members, a deep
* copy, an unresolved reference, and the type members.
global S_ADO "clsdir;BASE"
.p = .pt.new
display "`.p.x' `.p.y' `.p.s' `.p.a.arrnels'"
display "`.p.a[1]' `.p.a[2]'"
.p.show
.p.setx 42
.p.show
* .q is a copy: changing it leaves .p alone. oncopy runs on the copy,
* the destructor when an instance goes.
global PT_EVENTS
.q = .p
.q.x = 7
.q.show
display "`.p.x' `.q.x'"
class free q
display "$PT_EVENTS"
.q = .p
display "[`.nosuch.x'][`.p.nosuch']"
display "`.p.isa' / `.p.classname' / `.p.objtype' / `.p.x.isa' / `.p.x.objtype' / `.pt.isa'"
display "`.p.isofclass pt' `.p.isofclass nosuch'"
* file classwrite: a string's text, a double's value text.
file open h using cw.txt, write text
file classwrite h .p.s
file write h _n
file classwrite h .p.x
file write h _n
file classwrite h .p.nosuch
file close h
type cw.txt
* macval() of a class reference gives the member's text unexpanded; the
* plain reference expands what its text refers to.
local inner INNER
global GG gval
.p.s = "\`inner' and \$GG"
display `"[`macval(.p.s)'] [`.p.s'] [`macval(.p.nosuch)']"'
class free _all
debug class, summary
