* Kavu objects in memory: describe, memory, rename, drop, which, clear,
* and set maxvar while Kavu holds objects
kavu
real scalar f(x) return(x)
real scalar g(x) return(f(x))
x = (1 \ 2 \ 3)
y = (1, 2 \ 3, 4)
s = ("ab", "cde")
z = 5
struct pt { real scalar a }
kavu describe
kavu describe f()
kavu describe nosuch()
kavu describe x z
kavu describe *, linkcount
/* the command word ends at the comma of its options */
kavu describe, linkcount
kavu describe bad)
kavu memory
kavu korva return list
kavu memory x
kavu rename x xx
kavu rename f() ff()
kavu rename ff() g()
kavu rename nosuch() q
kavu describe
kavu drop nosuch
kavu drop xx ff()
kavu describe
kavu which sqrt()
kavu which sqrt
kavu which nosuch()
kavu drop
h = &g()
kavu drop z g()
kavu describe z g(), linkcount
kavu rename g() g2()
kavu korva set maxvar 6000
kavu clear
kavu describe
real scalar f1(x) return(x)
real scalar f2(x) return(x)
real scalar h(x) return(x)
a = 1
kavu describe f*()
kavu drop *
kavu drop *()
kavu describe
end
set maxvar 6000
