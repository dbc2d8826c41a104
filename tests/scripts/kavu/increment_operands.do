* ++ and -- change a name, in parentheses or not, a member or what a
* pointer points to; any other operand is refused, not passed over
kavu: x = 1
kavu: (x)++
kavu: ((x))--
kavu: ++(x)
kavu: x
kavu: p = &x
kavu: (*p)++
kavu: --(*(p))
kavu: x
kavu: struct IncPair { real scalar a }
kavu: q = IncPair(); q.a = 5
kavu: (q.a)++; ++(q).a
kavu: q.a
kavu: (1)++
kavu: (x + 1)++
kavu: ++(x + 1)
kavu: --(2 * x)
kavu: (x, x)++
kavu: (*p)[1]++
kavu: (x)[1]++
kavu: x
kavu
void bump(real scalar y) (y + 1)++
end
