* Kavu structures: definitions, instances, default members, members
* through pointers, copies, nesting limits and struct arguments
kavu
struct point {
	real scalar x, y
	string scalar label
	pointer(real scalar) scalar p
}
p = point()
p.x
p.label = "here"
p.label
p.x = 3
p.y = 4
r = 7
p.p = &r
*p.p
q = p
q = point()
q = p
q.x = 5
p.x, q.x
pp = &p
pp->y
pp->y = 40
p.y
point(1, 2, 3)
struct chain { struct chain scalar next }
chain()
real scalar sumxy(struct point scalar v) return(v.x + v.y)
sumxy(p)
real scalar local2() {
	struct point scalar w
	w.x = 1
	w.y = 2
	return(sumxy(w))
}
local2()
void optional(| struct point scalar v) {}
p.nosuch
point.x
struct point { real scalar z }
end
