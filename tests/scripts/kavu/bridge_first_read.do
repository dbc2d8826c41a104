* The name-list built-ins right after a command that parses no varlist
* (insheet is the session's first command): copies, views and varlist
* checks of the dataset just read.
insheet using three.csv, comma names clear
kavu
V = S = .
kr_data(., "x y")
kr_view(V, ., "y x", 0)
V
kr_sview(S, ., "s")
S
kr_sdata(2, "s")
_kr_varlist("x y", 0, 0)
_kr_varlist("nosuch", 0, 0)
end
