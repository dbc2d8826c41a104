* A member call NAME() on a value that is not a class is refused as such,
* whatever the value is; member reads keep their own message
kavu
struct CallTypes { real scalar a }
class CallTypesC { real scalar f() }
real scalar CallTypesC::f() return(7)
void t1() { real scalar x; x.f() }
void t2() { string matrix x; x.f(1, 2) }
void t3() { pointer(real scalar) scalar p; p->f() }
void t4() { struct CallTypes scalar s; s.f() }
void t5() { real scalar x; x.a }
real scalar t6() { class CallTypesC scalar c; return(c.f()) }
t6()
end
