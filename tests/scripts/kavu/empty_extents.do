* Values without elements whose other extent is huge join, transpose and
* multiply at once, keeping their shapes
kavu
y = J(600000000000, 0, .)
s = J(600000000000, 0, "")
c = J(600000000000, 0, 1i)
p = J(600000000000, 0, NULL)
z = (y, y)
rows(z), cols(z)
z = (s, s)
rows(z), cols(z)
z = (c, y)
rows(z), cols(z)
z = (p, p)
rows(z), cols(z)
z = y'
rows(z), cols(z)
z = s'
rows(z), cols(z)
z = c'
rows(z), cols(z)
z = p'
rows(z), cols(z)
z = y * J(0, 0, .)
rows(z), cols(z)
z = c * J(0, 0, .)
rows(z), cols(z)
z = J(0, 0, .) * y'
rows(z), cols(z)
z = J(0, 0, 1i) * y'
rows(z), cols(z)
end
