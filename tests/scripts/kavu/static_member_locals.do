* A static member function may not declare a local of the name of a
* nonstatic member (it has no instance whose member it could be); other
* member functions may, and a static variable's name stays free
kavu
class StaticLocals {
    real scalar x
    static real scalar sx
    static real scalar by_member()
    static real scalar by_static()
    real scalar in_member()
}
real scalar StaticLocals::by_member() { real scalar x; x = 1; return(x) }
real scalar StaticLocals::by_static() { real scalar sx; sx = 2; return(sx) }
real scalar StaticLocals::in_member() { real scalar x; x = 3; return(x) }
StaticLocals::by_static()
s = StaticLocals()
s.in_member()
end
