* Reference and value assignment, a string that grows keeping its identity,
* array holes and pushes, members added at run time, and a name that
* already exists.
global S_ADO "clsdir;BASE"
.r = .rt.new
* a refers to b's item: a change of b shows through a ...
.r.a.ref = .r.b.ref
.r.b = 9
display "`.r.a' `.r.b'"
* ... and a value assignment to a changes that one item.
.r.a = 3
display "`.r.a' `.r.b'"
.r.a = .r.b.ref
* A key handed out before the string grows reads the new text.
local k `.r.s.objkey'
.r.s = "a much longer text than the two letters before"
display "`.`k''"
* Elements 1 and 2 stay holes.
.r.arr[3] = 5
display "`.r.arr.arrnels' [`.r.arr[1]'] `.r.arr[3]'"
.r.arr.Arrpush "pushed"
.r.arr.Arrpush `"compound "inner" text"'
display `"`.r.arr.arrnels' `.r.arr[4]' `.r.arr[5]'"'
display "`.r.arr.arrindexof pushed' `.r.arr.arrindexof 5' `.r.arr.arrindexof nothere'"
.r.arr.ArrpushR "resource dlg NO_SUCH_KEY"
display "`.r.arr[6]' " substr("`.r.arr[3]._lref'", -3, 3)
.r.arr.Arrpop
.r.arr.Arrpush "unbalanced
.r.arr.Arrpush "x" y
.r.arr[5].Arrdropel
.r.arr[2].Arrdropel
.r.arr[9].Arrdropel
display "`.r.arr.arrnels'"
* A second member of one name makes the member an array.
.r.Declare double z = 1
.r.Declare double z = 2
.r.Declare string z = "three"
display "`.r.z.arrnels' `.r.z[1]' `.r.z[2]' `.r.z[3]'"
.r.Declare double a = 5
class new double r = 5
.n = 1
.n = 2
display "`.n'"
class free _all
debug class, summary
