* plot grids against an independent computation of every point's cell
set obs 60
gen x = mod(_n*53, 89)
gen y1 = mod(_n*37, 101)
gen y2 = mod(_n*11, 41) + 30
gen e = mod(_n, 7)
gen f = mod(_n, 3)
plot y1 x, columns(75) lines(23)
plot y1 y2 x, columns(60) lines(20)
plot y1 y2 x, columns(50) lines(16) rescale
plot e f, columns(30) lines(13) encode
