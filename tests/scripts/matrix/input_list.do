* matrix input: separators, exponents, missing values and refusals
matrix input A = (1, 2 \ 3, 4)
matrix input B = (1 2 \ 3 4)
version 10: matrix list A
version 10: matrix list B
matrix input C = (1, -2.5d1 \ ., .b)
version 10: matrix list C
matrix input C = (1, 2 \ 3)
version 10: matrix list C
matrix input C = (1 + 2)
matrix input C = (2E2, +1.8000000000000X+001)
version 10: matrix list C
matrix input abcdefghijklmnopqrstuvwxyzabcdefg = (1)
matrix input 1x = (1)
matrix input _b = (1)
matrix input D (1)
* rows and columns beyond matsize are refused and the old matrix kept
matrix input D = (9)
set matsize 10
capture matrix input D = (1,2,3,4,5,6,7,8,9,10,11)
display _rc
capture matrix input D = (1\2\3\4\5\6\7\8\9\10\11)
display _rc
version 10: matrix list D
set matsize 400
* listing: panels, symmetric matrices, options
matrix input W = (100000001,2,3,4,5,6,7,8,9,10,11,12)
version 10: matrix list W, nonames
set linesize 40
version 10: matrix list W, format(%3.0f)
matrix input W2 = (1,2,3,4,5,6,7,8 \ 9,10,11,12,13,14,15,16)
version 10: matrix list W2
set linesize 79
matrix input S = (1, 2, 3 \ 2, 5, 6 \ 3, 6, 9)
version 10: matrix list S
version 10: matrix list S, nohalf
version 10: matrix list A, half
version 10: matrix list S, noheader noblank
version 10: matrix list S, title(A symmetric one) format(%5.2f)
matrix input Z = (1, .z \ ., .a)
version 10: matrix list Z
version 10: matrix list Z, nodotz
version 10: matrix list nosuch
version 10: matrix list A, format(%q)
version 10: matrix list A, bogus
capture version 11: matrix list A
display _rc
