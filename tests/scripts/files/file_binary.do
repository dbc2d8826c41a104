* Binary values written in hilo order, checked byte for byte.
file open b using hilo.bin, write binary
file set b byteorder hilo
file write b %2b (1) %1b (.) %1b (-128) %1bs (200) %1bu (-5) %4bs (-3000000000)
file write b %1b (.a) %4z (.b) %8z (1.5) %5s "abc" %2s "abc" %3s word
file write b %2bu (70000) %4b (.z) %2b (40000) %1bs (-128) _dup(2) %1bu (7) %4bu (2.9)
file close b
hexdump hilo.bin, noextended
* The same values in lohi order.
file open b using lohi.bin, write binary
file write b %2b (1) %4bs (-3000000000) %4z (.b) %8z (1.5)
file close b
hexdump lohi.bin, noextended
* Read back.
file open b using hilo.bin, read binary
file set b byteorder 1
file read b %2b v1 %1b v2 %1b v3 %1bs v4 %1bu v5 %4bs v6
display v1 " " v2 " " v3 " " v4 " " v5 " " %12.0f v6
file read b %1b v7 %4z v8 %8z v9 %5s s1 %2s s2 %3s s3
display v7 " " v8 " " v9 " [`s1'] [`s2'] [`s3']"
file read b %2bu v10 %4b v11 %2b v12 %1bs v13 %1bu v14 %1bu v15 %4bu v16
display v10 " " v11 " " v12 " " v13 " " v14 " " v15 " " v16 " " r(eof)
file read b %4s rest
display "[`rest'] " r(eof)
file close b
* Reading past the end: a string gets the bytes there are, a number stays
* missing.
file open b using two.bin, write binary
file write b %1bu (65) %1bu (66) %1bu (67)
file close b
file open b using two.bin, read binary
file read b %1bu first
file read b %4s tail
display first " [`tail'] " r(eof)
file seek b 2
file read b %2b short
display short " " r(eof)
file close b
* Float missing codes survive a round trip; lohi is the default order.
file open b using z.bin, write binary
file write b %4z (.) %4z (.a) %4z (.z) %4z (-1.25) %4z (1e39) %8z (.q)
file close b
file open b using z.bin, read binary
file read b %4z f1 %4z f2 %4z f3 %4z f4 %4z f5 %8z f6
display f1 " " f2 " " f3 " " f4 " " f5 " " f6
display (f2 == .a) " " (f3 == .z) " " (f6 == .q)
file close b
* Formats and values that are refused.
file open b using bad.bin, write binary
file write b %4b(1)
file write b %3b (1)
file write b %2z (1)
file write b %0s "x"
file write b %4zq (1)
file write b %1bx (1)
file write b %1b 5
file write b %1b ("text")
file write b %4s (1)
file write b %1b
file write b "loose"
file write b _dup(x) %1b (1)
file write b _dup(-2) %1b (1)
file write b _dup(70000) _dup(70000) %1b (1)
file close b
file open b using hilo.bin, read binary
file read b v1
file read b %2b
file read b %2q v1
file read b %2b 1x
file read b %2s a.b
file close b
