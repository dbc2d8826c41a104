* Inheritance: members of both parents (the earlier parent's m wins), the
* depth-first search of member programs (the grand-parent's draw, not the
* second parent's), the Super forms, and the messages for a class that is
* not loaded and a program that does not exist.
global S_ADO "clsdir;BASE"
.o = .cd.new
display "`.o.own' `.o.m' `.o.n' `.o.g'"
.o.draw
.o.up
.o.hello
.o.tryzz
class toplevel
display "`r(list)'"
.o.nosuch
display "`.o.isofclass ga' `.o.isofclass cb2' `.o.isofclass cd' `.o.isofclass pt'"
class free _all
debug class, summary
