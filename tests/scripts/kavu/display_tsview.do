* A view over lagged variables is listed only while the time variable is set
clear
set obs 3
gen t = _n
gen x = _n*10
tsset t
kavu
kr_view(V=., ., "L.x")
V
V[2, 1]
end
tsset, clear
kavu
V
end
tsset t
kavu
V
end
