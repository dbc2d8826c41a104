* Kavu classes: definitions and their rules, instances with default
* members, inherited and static members, copies, equality, J() and
* classname(), and the errors of class values
kavu
class animal {
	real scalar legs
	string scalar name
	static real scalar count
	private:
	real scalar secret
	public:
	virtual void sound()
}
class dog extends animal {
	real colvector tricks
	void sound()
}
class puppy extends dog { }
a = animal()
a.legs
a.name = "generic"
a.legs = 4
a.legs, strlen(a.name)
a.count
a.count = 2
d = dog()
d.count
d.legs = 4
d.tricks
d.tricks = (1\2\3)
d.tricks'
d.secret
d.nosuch
classname(a), classname(d), classname(puppy()), classname(1)
b = animal()
b = a
b == a
b.legs = 3
b == a
a.legs
m = J(1, 3, a)
rows(m), cols(m)
animal() == animal()
animal() == dog()
e = animal(2, 3)
rows(e), cols(e), e[2,3] == e[1,1]
class dog { }
class cat extends nosuch { }
class cat extends animal { real scalar secret }
class lion { final real scalar lives; final void roar() }
class kit1 extends lion { real scalar lives }
class kit2 extends lion { void roar() }
class kit3 { virtual static void f() }
class kit4 { real new() }
class kit5 { virtual void new() }
class kit6 { void destroy(), new() }
class kit7 extends animal { virtual string scalar sound() }
class kit8 { real scalar x, x }
class kit9 { x }
class kit10 implements animal { }
end
kavu: kit6()
kavu
kavu clear
class base { real scalar x }
class child extends base { real scalar y }
c = child()
c.x = 1
kavu drop base()
kavu drop c
kavu drop base()
class base { real scalar z }
k = child()
k = base()
k.z
kavu describe
end
* member functions: this, member names, member and virtual calls,
* constructors base first and destructors own first
kavu
trail = ""
class shape {
	real scalar sides
	string scalar label
	virtual string scalar name()
	real scalar doubled()
	void new()
	void destroy()
	protected:
	real scalar hidden
}
void shape::new() { external string scalar trail; trail = trail + " new-shape"; sides = 0; hidden = 0; label = "shape" }
void shape::destroy() { external string scalar trail; trail = trail + " destroy-shape" }
string scalar shape::name() return(label)
real scalar shape::doubled() return(2 * this.sides + hidden)
class square extends shape { string scalar name(); void new(); void destroy() }
void square::new() { external string scalar trail; trail = trail + " new-square"; sides = 4; hidden = 1 }
void square::destroy() { external string scalar trail; trail = trail + " destroy-square" }
string scalar square::name() return("square with " + strofreal(sides) + " sides and " + label)
s = shape()
s.name(), strofreal(s.doubled())
q = square()
trail
q.name()
q.doubled()
q.hidden
q.sides = 5
q.doubled()
q.destroy()
q.nosuch()
s.sides()
trail = ""
q = square(0, 0)
trail
void shape::nosuch() { }
void shape::name() { }
string scalar shape::name() return("")
end
kavu: s.name()
kavu: k = square()
kavu: k.name()
* a struct member of a class type holds a constructed instance
kavu
class inner { real scalar v; void new() }
void inner::new() { v = 7 }
struct holder { class inner scalar c; real scalar k }
h = holder()
h.c.v
end
* a class definition is listed with its member functions under it, by
* member name; a declared member that is not defined stops the listing
kavu
class lister { real scalar v; void zed(); real scalar alpha() }
void lister::zed() {}
real scalar lister::alpha() return(1)
kavu describe lister()
class half { void done(); void missing() }
void half::done() {}
kavu describe half()
end
kavu
kavu clear
kavu describe
end
