* The subcommands of class and the braced form of _cls.
global S_ADO "clsdir;BASE"
class xyz
class exit
class free nosuch
class set logging maybe
class set
.a = 1
.b = 2
class toplevel, dots noclasstype
display "`r(list)'"
* Both statements run; the word after the closing brace is refused.
_cls { .x = 1
.y = 2 } extra
display "`.x' `.y'"
_cls .y = 3
class modify .y = 4
class new string w = "text"
display "`.y' `.w'"
class free x y
class toplevel, noclasstype
display "`r(list)'"
.o = .t.new
class nameof o instancemv[1]
display "`r(name)'"
class nameof o classmv[1]
display "[`r(name)']"
class nameof o instancemv[0]
class nameof o instancemv[1] x
class nameoflocal dynamicmv[1]
class _dmm o.n
display "`r(data)' `r(length)' `r(type)' [`r(name)']"
class _dmm w
display "`r(data)' `r(length)' `r(type)' `r(name)'"
class _dmm nosuch
class undo
class korva display "run by the dispatcher"
class pgmdir t
display "`r(names)'"
class try
display "`.x.myt2.m' `.x.n'"
* Freeing the last instance keeps its class; freeing the class drops it,
* but not while an instance still counts it.
class free o
class toplevel
display "`r(list)'"
class free t
class toplevel
display "`r(list)'"
class free x t
class toplevel
display "`r(list)'"
* Statements about an object with a __LOG array are logged.
.g = .lg.new
class set logging on
display "`.g._loglevel'"
.g.v = 5
.g.v = 6
class set logging off
display "`.g.__LOG.arrnels' [`.g.__LOG[1]'] [`.g.__LOG[2]']"
.g._undoLOG
display "`.g.__LOG.arrnels'"
* A logged command of several lines goes back as a whole.
.g.__LOG.Arrpush "<BeginCmd>"
.g.__LOG.Arrpush "line one"
.g.__LOG.Arrpush "line two"
.g.__LOG.Arrpush "<EndCmd>"
.g._undoLOG
display "`.g.__LOG.arrnels' [`.g.__LOG[1]']"
* Declare gives the new member's key text; the context switches.
.k = .g.Declare double dz = 8
display "`.`.k''"
.g._set_to_active_context
display "`.v'"
.g._clear_active_context
display "[`.v']"
class free _all
debug class, summary
* With no named item left the list is empty, and r(list) is that empty list,
* not the names of the items an earlier listing found.
class free _all
.d = 7
.t = "x"
class toplevel, noclasstype
display "[`r(list)']"
class free _all
class toplevel
display "[`r(list)']"
