* (class NAME) casts, joins of structures or classes of one name, and the
* instance of a member function, which a member function may not replace
kavu
class CastBase {
    real scalar x
    real scalar twice()
    void reset()
}
class CastKid extends CastBase {
    real scalar y
}
class CastOther {
    real scalar z
}
struct CastPair {
    real scalar a
}
real scalar CastBase::twice() return(2 * x)
real scalar up(class CastKid scalar k)
{
    class CastBase scalar b
    k.x = 21
    b = (class CastBase) k
    return(((class CastBase) k).twice() + b.x)
}
kid = CastKid()
up(kid)
real scalar same(class CastKid scalar k) return(((class CastKid) k).x)
same(kid)
void to_kid(class CastBase scalar b) (void) (class CastKid) b
void to_other(class CastKid scalar k) (void) (class CastOther) k
void from_real(real scalar r) (void) (class CastBase) r
void from_struct(struct CastPair scalar s) (void) (class CastBase) s
real scalar first_a(struct CastPair scalar s, struct CastPair scalar t) return((s, t)[1].a)
p1 = CastPair()
p2 = CastPair()
p1.a = 7
p2.a = 8
first_a(p1, p2)
real scalar second_x(class CastBase scalar b, class CastBase scalar c) return((b \ c)[2].x)
b1 = CastBase()
b2 = CastBase()
b2.x = 9
second_x(b1, b2)
void CastBase::reset() this = 1
void CastBase::reset() { class CastBase scalar other; this = other }
end
