* filefilter: byte sequences replaced left to right, or every byte
* translated between ASCII and EBCDIC; counts and pattern lengths in r().
filefilter crlf.txt lf.txt, from(\M\U) to(\U)
display r(occurrences) " " r(bytes_from) " " r(bytes_to)
display _result(1) " " _result(2) " " _result(3)
filefilter aaa.txt bbb.txt, from(a) to(bb)
display r(occurrences)
checksum bbb.txt
* a match across the boundary of the 3,072-byte pieces
filefilter bound.txt bound2.txt, from(ABCD) to(Z)
display r(occurrences)
* every code
filefilter crlf.txt codes.txt, from(\013d\010d) to("\Q\LQ\RQ\BS\t\$\U")
display r(occurrences) " " r(bytes_to)
* an empty pattern copies the file
filefilter crlf.txt copy.txt, from(\000d) to(x)
display r(occurrences) " " r(bytes_from)
* EBCDIC and back
filefilter crlf.txt e.txt, ascii2ebcdic
display r(occurrences) " " r(bytes_from) " " r(bytes_to)
filefilter e.txt back.txt, ebcdic2ascii
checksum crlf.txt
checksum back.txt
filefilter crlf.txt alt.txt, ascii2altebcdic
display r(bytes_from) " " r(bytes_to)
* the output file
filefilter crlf.txt lf.txt, from(a) to(b)
filefilter crlf.txt lf.txt, from(\M\U) to(\U) replace
filefilter crlf.txt crlf.txt, from(a) to(b) replace
filefilter crlf.txt ./crlf.txt, from(a) to(b) replace
filefilter nothere.txt new.txt, from(a) to(b)
filefilter crlf.txt nofolder/new.txt, from(a) to(b)
* the codes
filefilter crlf.txt z.txt, from(\300d) to(b)
filefilter crlf.txt z.txt, from(\0dh) to(b)
filefilter crlf.txt z.txt, from(\BX) to(b)
filefilter crlf.txt z.txt, from(a) to(\q)
* the options
filefilter crlf.txt z.txt, from(a)
filefilter crlf.txt z.txt, to(a)
filefilter crlf.txt z.txt, ascii2ebcdic ebcdic2ascii
filefilter crlf.txt z.txt, ebcdic2ascii from(a)
filefilter crlf.txt z.txt, ascii2altebcdic to(a)
filefilter crlf.txt z.txt, from(a) to(b) foo
filefilter crlf.txt, from(a) to(b)
filefilter
confirm new file z.txt
