* Kavu values: pointers, complex scalars, strings, missing values
kavu x = 1
kavu: p = &x; *p
kavu: *p = 2
kavu: x
kavu: p == NULL
kavu: q = NULL; q == NULL
kavu: NULL
kavu: 2i
kavu: (1+2i) :* (3+4i)
kavu: (1+2i) - 1
kavu: 1 - (1+2i)
kavu: (1+2i) :/ (0+0i)
kavu: (3+4i) > 4.5
kavu: (3+4i) >= 5
kavu: (1, 2) :+ 0i
kavu: (1, 2) + 0i
kavu: "ab" :* 3
kavu: 2 :* "x"
kavu: "ab" :* -1
kavu: "ab" :* 2.7
kavu: "a" + "bc"
kavu: ("ab", "c") + ("x", "yz")
kavu: "a" :< "ab"
kavu: "b" :< "ab"
kavu: 1 :/ 0
kavu: . :== .
kavu: .a == .
kavu: . > 1e300
kavu: . + 1
kavu: .a + 1
kavu: 1e308 + 1e308
kavu: (1, 2) == (1, 2)
kavu: (1, 2) == (1 \ 2)
kavu: (1, 2) < (2, 3)
kavu: (1, 3) < (2, 3)
kavu: (1, 3) <= (2, 3)
kavu: 1 + 2
