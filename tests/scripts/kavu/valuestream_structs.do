* Struct matrices read with fgetmatrix() from streams built byte by byte:
* an element must be an instance (a matrix of pointers to its members),
* and no instance may hold, through its members, the struct matrix that
* holds it; what is accepted can be copied
kavu
string scalar le8(real scalar x) return(char((x, 0, 0, 0, 0, 0, 0, 0)))
string scalar obj(real scalar n) return("OBJ" + char(0) + char((1, 1, 0)) + le8(n))
string scalar mat(string scalar l, real scalar r, real scalar c) return("MAT" + char(0) + char(1) + l + le8(r) + le8(c))
tail = "TAM" + char(0) + "JBO" + char(0)
head = "MOTOP" + char((0, 1, 2))
trail = "POTOM" + char(0)
ref = "NEW" + char(0)
key = "KEY" + char(0)
nul = "NUL" + char(0)
real1 = obj(2) + mat("R", 1, 1) + char((0, 0, 0, 0, 0, 0, 240, 63)) + tail
inst = obj(2) + mat("P", 1, 1) + nul + tail
streams = (head + obj(1) + mat("T", 1, 1) + ref + inst + tail + trail \
           head + obj(1) + mat("T", 1, 2) + ref + inst + key + le8(2) + tail + trail \
           head + obj(1) + mat("T", 1, 1) + ref + real1 + tail + trail \
           head + obj(1) + mat("T", 1, 1) + ref + obj(2) + mat("P", 1, 1) + key + le8(1) + tail + tail + trail \
           head + obj(1) + mat("T", 1, 1) + ref + obj(2) + mat("P", 1, 1) + ref + obj(3) + mat("T", 1, 1) + key + le8(2) + tail + tail + tail + trail)
for (i = 1; i <= rows(streams); i++) {
	fh = fopen("s.bin", "w")
	fwrite(fh, streams[i])
	fclose(fh)
	fh = fopen("s.bin", "r")
	x = _fgetmatrix(fh)
	printf("stream %g: status %g, %s %g x %g\n", i, fstatus(fh), eltype(x), rows(x), cols(x))
	fclose(fh)
	y = x
	unlink("s.bin")
}
end
