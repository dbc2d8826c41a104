* Kavu external globals: create, find, list, name and remove by name
kavu
p = crexternal("kx_one")
rows(*p), cols(*p)
eltype(*p)
*p = (1, 2, 3)
kx_one
crexternal("kx_one") == NULL
nameexternal(p), nameexternal(NULL), nameexternal(&kx_one)
q = findexternal("kx_one")
*q
findexternal("kx_missing") == NULL
real scalar kxf(real scalar x) return(x + 1)
f = findexternal("kxf()")
nameexternal(f)
findexternal("kxnone()") == NULL
kx_two = "b"
direxternal("kx_*")
rows(direxternal("zz*")), cols(direxternal("zz*"))
direxternal("kx_?ne")
rmexternal("kx_one")
findexternal("kx_one") == NULL
*q
rmexternal("kx_nothing")
findexternal("a b")
crexternal("f()")
crexternal("abcdefghijklmnopqrstuvwxyz0123456")
strlen("abcdefghijklmnopqrstuvwxyz012345"), crexternal("abcdefghijklmnopqrstuvwxyz012345") != NULL
crexternal("1a")
rmexternal("a b")
findexternal(1)
crexternal(("a", "b"))
nameexternal(1)
nameexternal((p, p))
direxternal(1)
end
