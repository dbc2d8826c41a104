* Kavu libraries and object files: kavu klib create and add with their
* name rules and options, kavu kosave of a function and of a class,
* kavu describe using, the library list, and functions, classes and
* structures loaded from them after kavu clear
kavu
real scalar sq(real scalar x) return(x * x)
string scalar hi() return("hi" + " there")
real scalar usepool() return(1.5 + 2.25)
class pt { real scalar x; real scalar twice(); virtual string scalar who() }
real scalar pt::twice() return(2 * x)
string scalar pt::who() return("pt")
class half { real scalar a; void f(); void g() }
void half::f() { }
struct sx { real scalar a; string colvector b }
kavu klib create lmylib, size(2)
kavu klib index
kavu klib q
kavu klib create lmylib
kavu klib create mylib
kavu klib create lkavuz
kavu klib create lbig, size(1)
kavu klib create lbig, size(2.5)
kavu klib create lmylib, replace
kavu klib create lnew, replace
kavu klib add lmylib sq() hi()
kavu klib add lmylib sq()
kavu klib add lmylib usepool()
kavu klib add lmylib x
kavu klib add lnosuch sq()
kavu klib create lm2
kavu klib add lm2 pt() sx()
kavu klib add lm2 half(), complete
kavu describe using lmylib
kavu describe using lm2
kavu describe using
kavu describe using lm2 extra
kavu describe using lnone
kavu kosave pt
kavu kosave pt
kavu kosave usepool(), replace
kavu kosave half, complete
kavu kosave nosuch
kavu describe using pt.ko
kavu klib query x
kavu klib official
kavu klib OFFICIAL
kavu klib create lkavuz
kavu klib USER
kavu klib frob
end
set kavulibs ""
display strlen("`c(kavulibs)'")
kavu
kavu clear
sq(4)
hi()
usepool()
p = pt()
/* an autoloaded class lists only the members loaded so far */
kavu describe pt(), all
p.x = 5
p.twice()
p.who()
s = sx()
s.a
kavu describe sq() pt() sx(), all
kavu which sq()
kavu which pt::who()
kavu which sqrt()
kavu which nosuch
kavu which pt::nosuch
end
