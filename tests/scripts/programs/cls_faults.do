* Faults the class system refuses: lowering a live item's count, classes
* that inherit each other, subscripts out of range, and a path that ends
* in nothing with text left over.
global S_ADO "clsdir;BASE"
.r = .rf.new
display "`.r.ref_n' `.r.ref_n + 2' `.r.ref_n'"
* Lowering the count is refused: no result, the count is kept.
display "[`.r.ref_n - 1'] `.r.ref_n' [`.r.ref_n + x']"
set debug on
display "`.r.ref_n - 2'"
set debug off
* Neither class of the cycle is left behind.
.c = .ca.new
class ia {
    double z
}, inherit(ib)
class cyc {
    double q
}, inherit(cyc)
class toplevel
display "`r(list)'"
* Subscripts above 1,000,000,000 or missing, and below 1.
.r.arr[1000000001] = 1
.r.arr[.] = 1
.r.arr[0] = 1
.r.arr[1e9] = 7
display "`.r.arr.arrnels' `.r.arr[1e9]'"
.r.a[1] = 2
* An object that holds a reference to itself is copied: the copy shares
* that reference instead of copying without end.
.r.Declare array self
.r.self[1] = .r.ref
.c2 = .r
display "`.c2.self.arrnels' `.c2.self[1].a' `.c2.a'"
* Brace lists nest to 200 levels.
.r.Declare array deep = {[{[{[{1}]}]}]}
display "`.r.deep[1][1][1][1]'"
local deep 1
forvalues i = 1/200 {
    local deep "[{`deep'}]"
}
.r.Declare array toodeep = {`deep'}
* Element 5 does not exist: nothing is left to apply .x to.
.r.arr[5].x
class free _all
debug class, summary
