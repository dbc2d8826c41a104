* Kavu user functions: definitions, calls, optional arguments, notes,
* strict mode, result checks and tracebacks
kavu
real scalar addup(real scalar x, | real scalar y)
{
	if (args() == 1) y = 10
	return(x + y)
}
addup(1)
addup(1, 2)
addup(1, 2, 3)
function unused(x, y)
{
	z = 3
	return(w)
}
unused(1)
real scalar fib(real scalar n) return(n < 2 ? n : fib(n - 1) + fib(n - 2))
fib(15)
real scalar addup(x) return(x)
real scalar sqrt(x) return(x)
real scalar (doppelganger) sqrt(x) return(x)
real scalar (doppelganger) nosuch(x) return(x)
real scalar wrong() return((1, 2 \ 3, 4))
wrong()
real scalar inner() return("text")
real scalar outer() return(inner() + 1)
outer()
void setit(x) x = "changed"
s = "kept"
setit(s)
s
real scalar deep(real scalar n) return(n == 0 ? 0 : deep(n - 1) + 1)
deep(1000)
end
capture kavu: deep(14001)
display _rc
set kavustrict on
kavu
real scalar strict(real scalar x)
{
	real scalar y
	y = x
	z = y
	return(z)
}
real scalar strict(real scalar x)
{
	real scalar y, z
	y = x
	z = y
	return(z)
}
strict(4)
end
set kavustrict off
