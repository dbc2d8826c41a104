* Cross products over dataset views equal those over the same data as a
* matrix, bit for bit: double variables side by side are read where the
* dataset holds them (blocks within a segment and blocks that cross one),
* other views cell by cell (columns in another order, a float variable,
* doubles that do not start on a double's boundary, listed observations);
* with one processor and with eight.
set segmentsize 1m
set obs 60000
generate double a = mod(_n * 7, 13) - 6
generate double d = mod(_n * 3, 11) / 4
generate float f = mod(_n, 17) / 3
generate double b = mod(_n * 5, 19) - 9
generate double c = mod(_n, 23) / 8
generate float g = 1
generate float h = 2
generate float k = 3
replace d = . if mod(_n, 97) == 0
replace b = . if mod(_n, 1013) == 0
kavu
V = W = U = B = S = .
kr_view(V, ., "a d")
kr_view(W, ., "d a")
kr_view(U, ., "a d f b")
kr_view(B, ., "b c")
kr_view(S, (2::59999), "a d")
X = kr_data(., "a d")
Y = kr_data(., "d a")
Q = kr_data(., "a d f b")
C = kr_data(., "b c")
T = kr_data((2::59999), "a d")
m = (0.5, -1)
end
foreach p in 1 8 {
    quietly set processors `=min(`p', c(processors_max))'
    kavu: cross(V, V) == cross(X, X), quadcross(V, V) == quadcross(X, X)
    kavu: cross(V, 1, V, 0) == cross(X, 1, X, 0), crossdev(V, m, V, m) == crossdev(X, m, X, m)
    kavu: cross(W, W) == cross(Y, Y), quadcross(U, U) == quadcross(Q, Q), cross(B, B) == cross(C, C)
    kavu: cross(S, S) == cross(T, T), cross(V, B) == cross(X, C), cross(V, V)[2, 2] > 0
}
