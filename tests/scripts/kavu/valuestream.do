* Kavu values written with fputmatrix() and read back with fgetmatrix():
* several values in one file, pointers that share a target, structs, the
* end of the file, and the codes of read-only handles and of text files
kavu
struct pt {
	real scalar x
	string scalar s
}
a = (1, 2 \ 3, 4)
s = ("ab", "", "cde")
r = 5
p = (&r, &r)
q = pt()
q.x = 7
q.s = "here"
fh = fopen("values.bin", "w")
fputmatrix(fh, a)
fputmatrix(fh, s)
fputmatrix(fh, p)
fputmatrix(fh, q)
fclose(fh)
fh = fopen("values.bin", "r")
fgetmatrix(fh)
fgetmatrix(fh)
p2 = fgetmatrix(fh)
q2 = pt()
q2 = fgetmatrix(fh)
q2.x
q2.s
e = fgetmatrix(fh)
fstatus(fh)
fputmatrix(fh, a)
_fputmatrix(fh, a)
fclose(fh)
fh = fopen("text.txt", "w")
fput(fh, "not a value")
fclose(fh)
fh = fopen("text.txt", "r")
fgetmatrix(fh)
_fgetmatrix(fh)
fstatus(fh)
fclose(fh)
end
