display round(2.5)
display round(-2.5)
display round(1234, 100)
display round(1.2345, .01)
display round(7, 0)
display round(7, .)
display round(.a, 2)
display round(2.5, -1)
display round(-2.5, -1)
display trunc(-3.7)
display trunc(3.7)
display int(-2.5)
display trunc(.a)
display float(0.1) == 0.1
display %21x float(0.1)
display float(0.5) == 0.5
display float(1e-39)
display float(2e38)
display float(.b)
display 0^0
display 0^-1
display (-8)^(1/3)
display (-2)^3
display (-2)^-1
display 2^0.5
display 2^1024
display 10^-400
display (-1e200)^3
display 2^64
display exp(0)
display exp(709.5)
display exp(-709.5)
display exp(.)
