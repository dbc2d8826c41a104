* :== and :!= of struct and class values compare whole instances element
* by element (scalars expanded, rows and columns repeated as for numbers);
* a struct or class beside another type is an error
kavu
struct inner { real scalar z }
struct pt { real scalar x; string scalar s; struct inner scalar in }
class acc { real scalar n }
transmorphic matrix eq(transmorphic matrix a, transmorphic matrix b) return(a :== b)
transmorphic matrix ne(transmorphic matrix a, transmorphic matrix b) return(a :!= b)
transmorphic matrix side(transmorphic matrix a, transmorphic matrix b) return((a, b))
transmorphic matrix over(transmorphic matrix a, transmorphic matrix b) return((a \ b))
u = pt(); u.x = 1; u.s = "a"
v = pt(); v.x = 1; v.s = "a"
w = pt(); w.x = 1; w.s = "b"
deep = pt(); deep.x = 1; deep.s = "a"; deep.in.z = 5
eq(u, v), ne(u, v), eq(u, w), ne(u, w), eq(u, u), eq(u, deep)
row = side(side(u, w), v)
eq(row, u)
ne(u, row)
sq = over(side(u, w), side(w, u))
eq(sq, over(v, w))
eq(sq, side(v, w))
eq(row, side(u, w))
k1 = acc(); k2 = acc(); k3 = acc()
k1.n = 2; k2.n = 2; k3.n = 3
eq(k1, k2), eq(k1, k3), ne(k1, k3)
eq((k1, k3), k2)
eq(u, 1)
eq(1, u)
ne(k1, "a")
eq(u, k1)
eq(k1, u)
end
