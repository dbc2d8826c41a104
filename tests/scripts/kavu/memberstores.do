* Kavu stores into subscripted members: struct members, members through
* pointers, class member variables inside and outside member functions,
* and the targets that stay refused
kavu
struct sv { real rowvector a; real matrix m; string colvector t }
void f1() {
	struct sv scalar s
	pointer(struct sv scalar) scalar p
	s.a = (1, 2, 3)
	s.m = J(2, 2, 0)
	s.t = ("x" \ "y")
	s.a[2] = 20
	s.m[2, 1] = 7
	s.a[|3|] = 30
	s.a[1] = 10
	s.t[2] = "why"
	p = &s
	p->a[1] = 11
	p->m[1, 2] = 5
	s.a
	s.m
	s.t
}
f1()
class cv { real colvector a; void set() }
void cv::set() {
	a = (0 \ 0)
	a[2] = 4
	this.a[1] = 3
}
c = cv()
c.set()
c.a
c.a[1] = 9
c.a'
x = (1, 2)
x[1][2] = 3
void f2() {
	struct sv scalar s
	s.a[1, 2, 3] = 1
}
void f3() {
	struct sv scalar s
	s.a["b"] = 1
}
void f4() {
	struct sv scalar s
	s.t[1] = 1
}
end
