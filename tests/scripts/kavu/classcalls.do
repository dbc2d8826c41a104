* Kavu classes in functions: class locals and optional class arguments,
* super calls, static member calls, conversion of a derived value stored
* in a base-class variable or member
kavu
class base {
	real scalar v
	virtual string scalar who()
	static real scalar twice()
	string scalar plain()
}
class mid extends base {
	virtual string scalar who()
	string scalar up()
	string scalar up2()
}
class leaf extends mid {
	virtual string scalar who()
	string scalar chain()
}
class holder {
	class base scalar b
}
string scalar base::who() { return("base") }
real scalar base::twice(real scalar x) { return(2 * x) }
string scalar base::plain() { return("plain " + who()) }
string scalar mid::who() { return("mid/" + super.who()) }
string scalar mid::up() { return(super.plain()) }
string scalar mid::up2() { return(twice(4) == 8 ? "ok" : "no") }
string scalar leaf::who() { return("leaf/" + super.who()) }
string scalar leaf::chain() { return(super.super.who()) }
l = leaf()
l.who()
l.chain()
l.up()
l.up2()
base::twice(21)
l.twice(5)
3 * base::twice(2) + 1
base::plain()
base::nosuch()
class loner { virtual void f() }
void loner::f() { super.f() }
void g() { super.f() }
b = base()
b.super
real scalar local1(real scalar a) {
	class base scalar p
	p.v = a
	return(p.v * 2)
}
local1(3)
real scalar shapes(| class base matrix q) {
	class base colvector c
	class base rowvector r
	return((rows(q), cols(q), rows(c), cols(c), rows(r), cols(r)) * (100000 \ 10000 \ 1000 \ 100 \ 10 \ 1))
}
shapes()
shapes(base(2, 3))
void noopt(| class base scalar q) { }
string scalar convert() {
	class base scalar p
	class leaf scalar q
	q.v = 7
	p = q
	return(classname(p) + " " + strofreal(p.v) + " " + p.who())
}
convert()
string scalar member_store() {
	class holder scalar h
	h.b = leaf()
	class leaf scalar q
	h.b = q
	return(classname(h.b))
}
member_store()
void refused() {
	class leaf scalar l
	class base scalar b
	l = b
}
class sc { real scalar a; static real scalar n; static real scalar f() }
real scalar sc::f() { n = 5; return(n * 2) }
sc::f()
real scalar sc::g() { return(a) }
class sc2 { real scalar a; static real scalar g() }
real scalar sc2::g() { return(a) }
/* code compiled against an older layout of a class hierarchy is refused, and
   the parent's definition it would have reached stays intact */
class sp { real scalar a }
class sq extends sp { real scalar b }
void stale_store() { class sq scalar q; q.b = 2 }
void stale_read() { class sq scalar q; q.b }
kavu drop sp()
class sp { real scalar a, z }
kavu drop sq()
class sq extends sp { real scalar b }
stale_store()
stale_read()
void fresh() { class sq scalar q; q.b = 7; q.z = 1; printf("%g %g\n", q.b, q.z) }
fresh()
class sr extends sp { real scalar c }
end
