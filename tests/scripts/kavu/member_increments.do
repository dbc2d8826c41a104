* Kavu ++ and -- on members: of structs, through pointers, of members
* (nested, also through a pointer on either side), of elements of struct
* vectors, and class member variables named alone in a member function;
* prefix and postfix, as statements, inside expressions and in for
* headers, each with the value it gives and the member it leaves. Then
* the operands that stay refused.
kavu
struct in1 { real scalar n }
struct out1 {
	real scalar n, i
	struct in1 scalar in
	pointer(struct in1 scalar) scalar pin
	string scalar name
	real rowvector v
}
/* interactive statements: untyped globals */
s = out1()
s.n = 5
s.n++
s.n
++s.n
s.n
p = &s
p->n++
p->n
--p->n
p->n
(*p).n++
s.n
for (s.i = 1; s.i <= 50; s.i++) {
}
s.i
for (p->i = 10; p->i > 0; --p->i) {
}
s.i
/* typed locals: value given, then the member left */
void cases()
{
	struct out1 scalar o
	struct out1 rowvector a
	struct in1 scalar q
	pointer(struct out1 scalar) scalar p
	real scalar x, k
	o.n = 1
	o.in.n = 10
	q.n = 100
	o.pin = &q
	a = out1(3)
	a[1].in.n = 0
	a[2].n = 20
	p = &o
	x = o.n++;        printf("o.n++         %6.0g %6.0g\n", x, o.n)
	x = ++o.n;        printf("++o.n         %6.0g %6.0g\n", x, o.n)
	x = o.n--;        printf("o.n--         %6.0g %6.0g\n", x, o.n)
	x = --o.n;        printf("--o.n         %6.0g %6.0g\n", x, o.n)
	x = p->n++;       printf("p->n++        %6.0g %6.0g\n", x, o.n)
	x = --p->n;       printf("--p->n        %6.0g %6.0g\n", x, o.n)
	x = o.in.n++;     printf("o.in.n++      %6.0g %6.0g\n", x, o.in.n)
	x = --o.in.n;     printf("--o.in.n      %6.0g %6.0g\n", x, o.in.n)
	x = p->in.n--;    printf("p->in.n--     %6.0g %6.0g\n", x, o.in.n)
	x = ++p->in.n;    printf("++p->in.n     %6.0g %6.0g\n", x, o.in.n)
	x = ++o.pin->n;   printf("++o.pin->n    %6.0g %6.0g\n", x, q.n)
	x = p->pin->n--;  printf("p->pin->n--   %6.0g %6.0g\n", x, q.n)
	x = a[2].n++;     printf("a[2].n++      %6.0g %6.0g\n", x, a[2].n)
	x = --a[2].n;     printf("--a[2].n      %6.0g %6.0g\n", x, a[2].n)
	x = ++a[1].in.n;  printf("++a[1].in.n   %6.0g %6.0g\n", x, a[1].in.n)
	x = 3 * o.n++ + 1; printf("3*o.n++ + 1   %6.0g %6.0g\n", x, o.n)
	x = 3 * --o.n + 1; printf("3*--o.n + 1   %6.0g %6.0g\n", x, o.n)
	p->in.n++
	--a[1].in.n
	printf("statements    %6.0g %6.0g\n", o.in.n, a[1].in.n)
	for (o.i = 1; o.i <= 50; o.i++) {
	}
	printf("for o.i++     %6.0g\n", o.i)
	k = 0
	for (a[3].i = 0; a[3].i < 5; ++a[3].i) k = k + a[3].i
	printf("for ++a[3].i  %6.0g %6.0g\n", k, a[3].i)
	k = 0
	for (p->in.n = 3; p->in.n; p->in.n--) k++
	printf("for p->in.n-- %6.0g %6.0g\n", k, o.in.n)
}
cases()
/* a class member variable named alone, and through this */
class cnt1 {
	real scalar n
	real scalar bump()
}
real scalar cnt1::bump()
{
	real scalar x
	n++
	x = ++n
	this.n--
	return(x * 10 + n++)
}
c = cnt1()
c.n = 1
c.bump()
c.n
/* refused: a string member, a subscripted member */
void bad1() { struct out1 scalar o; o.name++; }
void bad2() { struct out1 scalar o; o.v = (1, 2, 3); o.v[2]++; }
end
