* Subscripts, ranges and the matrix operators in Kavu mode
kavu
A = (1, 2, 3 \ 4, 5, 6 \ 7, 8, 9)
A[2, 3]
A[0, 1]
A[4, 1]
A[1.9, 1]
A[., 2]
A[2, .]
A[(1, 1, 2), 1]
A[(1, .), 1]
x = (5, 6, 7, 8)
x[2]
A[2]
x[(3, 1)]
y = x'
y[(3, 1)]
A[1, 1] = "s"
A[2, 2] = 50
A
C = (1+1i, 2)
C[1, 2] = 7
C
B = 5
B[1, 1] = B
B
A[|1, 2 \ 2, 3|]
A[|., 2 \ ., .|]
x[|2 \ 3|]
x[|3|]
A[|2, 2 \ 1, 1|]
A[|0.5, 1|]
1..3
1::3
3..1
1.5..4
2..2
(1, 2)..3
z = 1..2^61
(1, 2 \ 3, 4) * (5 \ 6)
1e200 * 1e200
"ab" * 2.9
1 / 0
2 / A
2 ^ 10
A ^ 2
(1, 2) # (1 \ 1)
(1+1i) # 2
2 & 0
2 | 0
. & 1
(1, 1) & 1
"a" & 1
!(0, 3, .)
-(1, .a)
-(1+2i)
-"a"
(1+2i, 3)'
A'
(pointer) 1
(1,2) * (1,2)
A[|1, 1 \ 2, 2|] = (0, 0 \ 0, 0)
A
A[(1, 2), (1, 2)] = (1, 2, 3 \ 4, 5, 6)
A[1, .] = (1, 2 \ 3, 4)
x[(1, 2)] = (9, 9)
x
end
* invsym(), the in-place transposes and the token scanner
kavu
invsym((4, 2 \ 2, 3))
invsym((1, 1 \ 1, 1))
invsym((1, 1 \ 1, 1), 2)
invsym((1, 1 \ 1, 1), 3)
invsym((1, 1 \ 1, 1), (1, 1))
invsym((1, 1 \ 1, 1), (1, 2, 1))
invsym((1, 1 \ 1, 1), 0)
A = (4, 2 \ 2, 3)
_invsym(A)
A
invsym((-1, 0 \ 0, 2))
x = (1, 2, 3 \ 4, 5, 6)
_transposeonly(x)
x
z = (1+2i)
_transpose(z)
z
_conj(x)
x
s = "a"
_transposeonly(s)
end
kavu
t = "a = b"
o = 0
_tokenget(t, o, " ", "=", "", " =", 1)
_tokenget(t, o, " ", "=", "", " =", 1)
_tokenget(t, o, " ", "=", "", " =", 1)
_tokenget(t, o, " ", "=", "", " =", 1)
o
t = "x==y"
o = 0
_tokenget(t, o, " ", ("==", "="), "", " =", 1)
_tokenget(t, o, " ", ("==", "="), "", " =", 1)
_tokenget(t, o, " ", ("==", "="), "", " =", 1)
o = 0
_tokenget(t, o, " ", ("=", "=="), "", " =", 1)
_tokenget(t, o, " ", ("=", "=="), "", " =", 1)
_tokenget(t, o, " ", ("=", "=="), "", " =", 1)
_tokenget(t, o, " ", ("=", "=="), "", " =", 1)
t = "(a(b)c)d"
o = 0
_tokenget(t, o, " ", "", "()", " ()", 1)
_tokenget(t, o, " ", "", "()", " ()", 1)
t = "1.5e+3+2"
o = 0
_tokenget(t, o, " ", "+", "", " +", 1)
_tokenget(t, o, " ", "+", "", " +", 1)
_tokenget(t, o, " ", "+", "", " +", 1)
t = "1e1234+2"
o = 0
_tokenget(t, o, " ", "+", "", " +", 1)
o = -5
_tokenget("ab", o, " ", "+", "", " +", 1)
o = 10
_tokenget("ab", o, " ", "+", "", " +", 1)
o
end
kavu
t = `""a b" c"'
o = 0
_tokenget(t, o, " ", "", `""""', `" ""', 1)
_tokenget(t, o, " ", "", `""""', `" ""', 1)
t = `"x "ab"'
o = 0
_tokenget(t, o, " ", "", `""""', `" ""', 1)
_tokenget(t, o, " ", "", `""""', `" ""', 1)
o
end
