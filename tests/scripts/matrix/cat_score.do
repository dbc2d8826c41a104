* matrix cat in bands, and matrix score
matrix input A = (1, 2, 3 \ 4, 5, 6)
matrix rownames A = a1 a2
matrix input B = (7, 8)
matrix rownames B = b1
matrix input D = (9, 10)
matrix rownames D = d1
matrix input A4 = (1, 2, 3, 4 \ 5, 6, 7, 8)
matrix rownames A4 = a1 a2
matrix cat C = A4 \ B, D
version 10: matrix list C
matrix input E = (1 \ 2 \ 3)
matrix cat C = A4 \ A4[1, 1...], E
version 10: matrix list C
matrix A1 = A4[1, 1...]
matrix cat C = A4 \ A1, E
version 10: matrix list C
matrix cat C = A4 \ B, D, D
matrix cat C = A, A
version 10: matrix list C
matrix cat C = A'
version 10: matrix list C
matrix cat C = A \ B
matrix cat C = A \ nosuch
matrix cat C = A,
matrix ca C = A
set obs 5
generate x = _n
replace x = . in 3
matrix input b = (1, 2)
matrix colnames b = x _cons
matrix score s = b
matrix score s0 = b, missval(0)
matrix input b2 = (1, 2, 10, 20)
matrix colnames b2 = e1:x e1:_cons e2:x e2:_cons
matrix score s2 = b2, equation(#2)
matrix score s = b2 if x > 3, equation(e2) replace
list
matrix input M = (1, 2, 3 \ 4, 5, 6)
matrix score s3 = M
capture confirm variable s3
display _rc
matrix score float s = b, replace
matrix score str5 s5 = b
matrix score strL s5 = b
capture confirm variable s5
display _rc
matrix input bad = (1)
matrix colnames bad = nosuchvar
matrix score s4 = bad
matrix score s4 = bad, forcezero
list s4 in 1/2
matrix dispCns
