* A class file that defines its class a second time keeps the first
* definition; the options after the second block are still checked and the
* classes it inherits from are still found.
global S_ADO "clsdir;BASE"
.a = .rdok.new
display "`.a.x' [`.a.b'] `.a.isofclass rdbase'"
class toplevel
display "`r(list)'"
.b = .rdmiss.new
.c = .rdopt.new
* Typed at the prompt, a second definition is an error of its own.
class rdok {
    double y
}, inherit(rdnosuch)
class free _all
