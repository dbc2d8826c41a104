* kavu describe: its options by their shortest abbreviations, and class
* member functions named in the list as class::member
kavu
x = 1
real scalar f() return(g())
real scalar g() return(2)
class cc { real scalar a; real scalar n(); real scalar m() }
real scalar cc::n() return(1)
real scalar cc::m() return(1)
kavu describe x, a
kavu describe x, al
kavu describe f(), link
kavu describe f(), linkc
kavu describe f(), lin
kavu describe f(), detai
kavu describe f(), all linkcount
kavu describe f(), alls
kavu describe cc::m()
kavu describe cc::m cc::n() g()
kavu describe cc::nosuch()
kavu describe nosuch::m()
kavu describe cc::1x()
end
