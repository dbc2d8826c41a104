* Kavu calls through function pointers, stores through subscripted pointer
* targets and into members of struct matrix elements, and long pointer
* chains freed.
kavu
real scalar sq(real scalar x) return(x^2)
real scalar minus(real scalar a, real scalar b) return(a - b)
/* a call through a pointer, at the prompt and inside a function */
f = &sq()
(*f)(5)
real scalar apply(pointer(real scalar function) scalar g, real scalar x) return((*g)(x))
apply(&sq(), 3)
apply(f, 4)
/* the arguments go in their order; the result is a temporary */
h = &minus()
(*h)(10, 3)
(*h)(10, 3) + (*f)(2)
/* a pointer to a struct definition makes instances */
struct pt {
    real scalar x, y
}
d = &pt()
rows((*d)(3, 1)), cols((*d)(3, 1))
/* not a function, NULL, the wrong number of arguments */
z = 2; q = &z
(*q)(1)
n = NULL
(*n)(1)
(*f)(1, 2)
/* an error inside the called function is passed up */
real scalar fails(real scalar x) return(x[2])
e = &fails()
(*e)(1)
/* stores through a subscripted pointer target */
x = (1, 2, 3); p = &x
(*p)[2] = 20
(*p)[1, 3] = 30
x
(*p)[|1 \ 2|] = (7, 8)
x
*(p)[1] = 9
x
(*p)[4] = 1
(*p)[1, 2, 3] = 1
/* members of elements of a struct matrix */
void setx() {
    struct pt colvector pts
    struct pt scalar one
    pts = pt(3, 1)
    pts[1].x = 3
    pts[3].y = 7
    pts[2, 1].x = 5
    printf("%g %g %g %g\n", pts[1].x, pts[2].x, pts[3].y, missing(pts[3].x))
    /* a copy of an element shares nothing with the matrix */
    one = pts[1]
    one.x = 100
    printf("%g %g\n", pts[1].x, one.x)
}
setx()
/* at the prompt a global's elements have no known type */
pts = pt(3, 1)
pts[1].x = 0
end
