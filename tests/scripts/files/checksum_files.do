* checksum: the POSIX cksum CRC and length of a file, shown with r() and
* _result() or written to a .sum file. The values are those cksum prints
* for the fixtures (tests/unit/data/checksum_reference.sh).
checksum empty.txt
display r(version) " " r(filelen) " " %12.0f r(checksum)
display _result(1) " " _result(2) " " %12.0f _result(3)
checksum h.txt
checksum using sub/x.ado
checksum "with blank.txt"
checksum nothere.txt
checksum
* save writes NAME.sum of the last extension in the current folder
checksum sub/x.ado, save
checksum y.tar.gz, save
checksum sub/x.ado, save
checksum sub/x.ado, save replace
checksum h.txt, saving(out.sum)
checksum h.txt, saving(out.sum)
checksum empty.txt, saving(out.sum, replace)
checksum h.txt, saving(nofolder/out.sum)
* what may not be combined
checksum h.txt, saving(out.sum) save
checksum h.txt, saving(out.sum) replace
checksum h.txt, replace
checksum h.txt, foo
* a web address goes to the download layer
checksum http://www.example.com/x.txt
