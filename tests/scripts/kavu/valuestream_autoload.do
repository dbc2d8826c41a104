* A struct value read with fgetmatrix() is rebuilt against its structure
* definition, which is autoloaded from a library when it is not in memory;
* a structure that is nowhere gives a file format error
kavu
struct sx { real scalar a; string colvector b }
kavu klib create lsx
kavu klib add lsx sx()
q = sx()
q.a = 7
q.b = ("u" \ "v")
fh = fopen("q.bin", "w")
fputmatrix(fh, q)
fclose(fh)
struct sy { real scalar c }
y = sy()
fh = fopen("y.bin", "w")
fputmatrix(fh, y)
fclose(fh)
end
set kavulibs ""
kavu
kavu clear
fh = fopen("q.bin", "r")
q2 = fgetmatrix(fh)
fstatus(fh)
fclose(fh)
q2.a
q2.b
fh = fopen("y.bin", "r")
_fgetmatrix(fh)
fstatus(fh)
fclose(fh)
end
