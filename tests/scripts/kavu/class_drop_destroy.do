* A class global freed from the command line runs its destructors, own
* class first, as a class value freed inside a statement does: by kavu
* drop, by kavu clear and by clear all.
foreach how in "kavu kavu drop g" "kavu kavu clear" "clear all" {
	kavu class base { real scalar n; void destroy() }
	kavu void base::destroy() { printf("destroy base %g\n", n) }
	kavu class kid extends base { void destroy() }
	kavu void kid::destroy() { printf("destroy kid %g\n", n) }
	kavu g = kid()
	kavu g.n = 7
	display "`how'"
	`how'
	kavu kavu clear
}
* A destructor that fails reports its error; the drop goes through.
kavu class bad { void destroy() }
kavu void bad::destroy() { printf("destroy bad\n"); _error(3300) }
kavu b = bad()
capture noisily kavu kavu drop b
display _rc
kavu kavu describe
