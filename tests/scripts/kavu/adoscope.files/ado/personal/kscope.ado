program kscope
	kavu: kscope_helper(3)
	kavu: kscope_two()
end
kavu
real scalar kscope_helper(x) return(x * 100)
real scalar kscope_two() return(kscope_helper(2) + 1)
class kscope_c { real scalar a }
end
