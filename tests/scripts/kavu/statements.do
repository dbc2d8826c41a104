* Kavu statements on one line, after a colon and in Kavu mode
kavu x = 5
kavu: x :* 3
kavu: x
kavu: a = 1; b = a + 1; b
kavu: s = 0
kavu: for (i = 1; i <= 100; i++) s = s + i; s
kavu: i
kavu: n = 0; while (n < 3) n++; n
kavu: n = 10; do { n = n - 3 } while (n > 0); n
kavu: if (x == 5) y = 1; else y = 2
kavu: y
kavu: if (x != 5) y = 10; else y = 20
kavu: y
kavu: { k = 0; for (j = 1; j <= 9; j++) { if (j == 4) continue; if (j > 6) break; k = k + j } }
kavu: k
kavu: { goto skip; k = -1; skip: k = k + k }
kavu: k
kavu: z = (x > 3 ? "big" : "small"); z
kavu: version 9; 1
kavu: (void) 5
kavu: /* only a comment */
kavu
v = (1, 2 \ 3, 4)
v
w = v :+ 1
w
/* a comment line */
end
kavu: w :- v
kavu
1 + (1, 2)
"still in Kavu mode"
end
kavu: while (1) { break }
kavu: a = b = c = 4
kavu: a + b + c
kavu: kavu korva kavu: 1 + 1
kavu: x = 1 /* a comment inside */ + 2; x
