* The reference counts that sys_linkcount() reports and sys_decrlinkcount()
* lowers: a global's holders are its name, the pointers and members that
* point to it, and nothing else, whether the global is named in an
* interactive statement or declared external in a function; a count of 1
* (the name alone) is never lowered, so the global stays.
kavu
/* columns: count of the global named, through a pointer, of a temporary */
G = 5
sys_linkcount(G), sys_linkcount(J(2, 2, 1))
p = &G
q = J(1, 3, &G)
sys_linkcount(G), sys_linkcount(*p), sys_linkcount(*q[2])
void ext() { external G; sys_linkcount(G); }
ext()
real scalar optx(a, |b) { real matrix z; external G; return(sys_linkcount(G)) }
optx(1)
/* a local is held by its slot alone */
void loc() { real scalar a; a = 3; sys_linkcount(a); }
loc()
/* the name alone: the count is left as it is and the global stays */
M = J(100, 100, 7)
sys_decrlinkcount(M)
rows(M), sys_linkcount(M)
/* a count raised by sys_incrlinkcount() is lowered once, then no more */
sys_incrlinkcount(M)
sys_linkcount(M)
sys_decrlinkcount(M)
sys_decrlinkcount(M)
rows(M), sys_linkcount(M)
end
