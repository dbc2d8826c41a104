* Clearing Kavu closes the files that statements left open: kavu clear,
* clear kavu and clear all at the prompt free every slot, so the next
* fopen() is given slot 0 again; fifty files left open do not use up the
* table for good.
kavu: fh = fopen("a.txt", "w")
kavu: kavu clear
capture noisily kavu: fstatus(0)
kavu: fh = fopen("a.txt", "r")
kavu: fh
clear kavu
capture noisily kavu: fstatus(0)
kavu:
for (i = 1; i <= 50; i++) fh = fopen("a.txt", "r")
fh
end
clear all
kavu: fh = fopen("a.txt", "r")
kavu: fh
* A clear run from inside a statement closes that statement's files, and
* those of the statements nested in it.
kavu:
void opener() { real scalar h; h = fopen("a.txt", "r"); korva("kavu: kavu clear"); printf("%g\n", _fclose(h)) }
end
capture noisily kavu: opener()
capture noisily kavu: fstatus(0)
