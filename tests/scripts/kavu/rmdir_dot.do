* _rmdir() and _chdir() drop a final "." component before and after a
* leading "~" is expanded ("data/." is the folder data), and keep the dot of
* a name that merely ends in one ("x." is another folder than "x").
kavu: _mkdir("d1"), _mkdir("d2"), _mkdir("x."), _mkdir("x")
kavu: _rmdir("d1/."), direxists("d1")
kavu: _rmdir("~/d2/."), direxists("d2")
kavu: _rmdir("x."), direxists("x."), direxists("x")
kavu: _rmdir("."), _rmdir("~/.")
kavu: _chdir("x/."), _chdir("~/.")
kavu: _rmdir("x"), direxists("x")
