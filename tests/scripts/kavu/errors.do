* Kavu failures: run-time errors with their codes, compile errors and the
* preprocessor
capture kavu: (1, 2) + (1, 2, 3)
display _rc
kavu: (1, 2) + (1, 2, 3)
kavu: 1 < (1, 2)
kavu: "a" < 1
kavu: "a" - "b"
kavu: s1 = "a"; s2 = "b"; s1 - s2
kavu: s1 + 1
kavu: p1 = &s1; p2 = &s2; p1 + p2
kavu: p1 > p2
kavu: (1, 2) :+ (1, 2, 3)
kavu: (1 \ 2 \ 3) :+ (1, 2, 3, 4)
kavu: (1, 2) , (1 \ 2)
kavu: 1 \ "a"
kavu: nosuchvariable
kavu: nosuchf(1)
kavu: x = (
kavu: x = 1 +
kavu: 1)
kavu: goto nowhere
kavu: break
kavu: version 16
kavu: this
kavu: function f() {
kavu
kavu dr
kavu query x
kavu set rmsg on
kavu set kavucache 400
kavu korva display 5
kavu korva
kavu query
x = 1; nosuch; y = 2
y
end
display "after"
