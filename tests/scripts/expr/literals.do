display 1d3
display 2.5D-1
display 1e3
display 1.8X+1
display 1.0X-3
display -1.8X+1
display 1e-5
display .
display .a
display .z
display .ab
display _pi
display %21x _pi
display maxbyte()
display minbyte()
display maxint()
display minint()
display %12.0f maxlong()
display %12.0f minlong()
display %21x maxdouble()
display %21x mindouble()
display %21x epsdouble()
display %21x smallestdouble()
display %21x maxfloat()
display %21x epsfloat()
display byteorder()
display maxbyte(1)
display = `"say "hi""'
