* Definitions that fail report their fault and leave no class behind, so
* that the same name can be defined correctly afterwards.
global S_ADO "clsdir;BASE"
class t1 {
    double d = "abc"
}
class t2 {
    double ref
}
class t3 {
    double a
    double a
}
class t4 {
    string s = .double
}
class t5 {
    double x
}
class t5 {
    double y
}
class {
    double lost
}
class new double v = 1
display "`.v'"
class t1 {
    double d = 4
    classwide:
    string label = "shared"
    instancespecific:
    array list = {1, , "three", [{4, 5}]}
}
.z = .t1.new
display "`.z.d' `.z.label' `.z.list.arrnels' `.z.list[3]' `.z.list[4].arrnels'"
.w = .twice.new
display "`.w.x' [`.w.y']"
class toplevel, noclasstype
display "`r(list)'"
class free _all
debug class, summary
