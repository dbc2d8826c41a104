* A class-typed member or object given a number or a text fails the type
* check; an existing item that is not an instance of the class is refused
* as an incompatible instance; an instance of the class is taken.
global S_ADO "clsdir;BASE"
.k = .ck.new
.k.inner = 5
.k.inner = "text"
.k.inner = 1 + 2
.k.inner = .k.inner.list
.k.inner = .ckother.new
.k.inner = .ckpart.new
display "`.k.inner.x'"
class new ckpart p1 = 5
class new ckpart p2 = "a text"
class new ckpart p3 = .k.n
class new ckpart p4 = .k.inner.list
class new ckpart p5 = .k.inner
display "`.p5.x'"
class bad1 {
    ckpart c = 5
}
class bad2 {
    ckpart c = "`.k.objkey'"
}
class bad3 {
    ckpart c = "`.k.inner.objkey'" + ""
}
display "`.bad3.c.x'"
class toplevel
display "`r(list)'"
class free _all
