program kcr
	kavu: kcr_helper(1)
	kavu: kcr_glob()
	kavu: kcr_own()
end
kavu
real scalar kcr_helper(x) return(x * 100)
real scalar kcr_own() return(kcr_glob() + 1000)
end
