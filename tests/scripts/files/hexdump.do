* Files made byte by byte.
file open b using lines.txt, write binary
file write b %2s "ab" %1bu (13) %1bu (10) %1s "c" %1bu (10)
file close b
file open b using mac.txt, write binary
file write b %2s "ab" %1bu (13) %2s "cd"
file close b
file open b using empty.txt, write binary
file close b
file open b using same.bin, write binary
file write b _dup(48) %1bu (7)
file close b
file open b using zeros.bin, write binary
file write b _dup(64) %1bu (0) %16s "0123456789abcdef" %5s "tail"
file close b
file open b using ff.txt, write binary
file write b %1s "a" %1bu (12) %1s "b"
file close b
file open b using ext.bin, write binary
file write b %1bu (233) %1bu (65) %1bu (12) %1bu (200) %1bu (255) %1bu (27) %1bu (155) %1bu (129)
file close b
* Listings: the repeat mark, the separator every 64 bytes, ranges.
hexdump same.bin
hexdump zeros.bin
hexdump zeros.bin, from(1) to(16)
hexdump zeros.bin, from(16)
hexdump zeros.bin, from(17) to(16)
hexdump zeros.bin, from(65) to(70)
hexdump empty.txt
hexdump ext.bin, noextended
* Analysis.
hexdump lines.txt, analyze
display r(Windows) " " r(Unix) " " r(Mac) " " r(lmin) " " r(lmax) " " r(lnum) " " r(eoleof) " " r(l1) " " r(l2) " " r(l3) " " r(format)
hexdump mac.txt, analyze
display r(Mac) " " r(l1) " " r(l2) " " r(lnum) " " r(eoleof)
hexdump empty.txt, analyze
display r(lnum) " " r(lmin) " " r(filesize) " " r(format)
hexdump ext.bin, tabulate noextended
display r(ctl) " " r(extended) " " r(special) " " r(format)
hexdump ext.bin, results noextended
display r(c10) " " r(c200) " " r(c233) " " r(c12)
quietly hexdump lines.txt, results
display r(c10) " " r(c200)
quietly hexdump ff.txt, analyze
display r(format) " " r(ctl)
version 9
quietly hexdump lines.txt, results
display r(DOS)
version 15
quietly hexdump lines.txt, analyze
display r(DOS)
* A named object's payload: the global macro G.
global G hello
hexdump G, dmm(2)
hexdump G, dmm(2) from(3)
hexdump H, dmm(2)
* Options that are refused.
hexdump lines.txt, from(2.5)
hexdump lines.txt, to(-1)
hexdump lines.txt, from(1e20)
hexdump lines.txt, dmm(x)
hexdump lines.txt, bogus
hexdump lines.txt, ebcdic to(4)
hexdump nosuch.txt
