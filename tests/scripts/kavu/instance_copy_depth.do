* A deep copy of struct or class instances nested in one another stops
* with "nested too deeply" past 500 levels, as making them does, in place
* of running the machine stack out; shallower chains copy in full: by
* assignment and by J()
kavu
struct CopyNest { struct CopyNest matrix next }
class CopyLink { class CopyLink matrix next }
real scalar snest_depth(struct CopyNest scalar x) {
    real scalar d
    pointer(struct CopyNest scalar) scalar p
    d = 0
    for (p = &x; rows(p->next); d++) p = &(p->next[1])
    return(d)
}
real scalar cnest_depth(class CopyLink scalar x) {
    real scalar d
    pointer(class CopyLink scalar) scalar p
    d = 0
    for (p = &x; rows(p->next); d++) p = &(p->next[1])
    return(d)
}
// Chains n deep built by exchanging, so that nothing is copied on the way.
real rowvector snest_copies(real scalar n) {
    struct CopyNest scalar x, y, z
    struct CopyNest matrix j
    real scalar i
    for (i = 1; i <= n; i++) {
        y = CopyNest()
        swap(y.next, x)
        swap(x, y)
    }
    z = x
    j = J(1, 2, x)
    return((snest_depth(x), snest_depth(z), snest_depth(j[1, 2])))
}
real rowvector cnest_copies(real scalar n) {
    class CopyLink scalar x, y, z
    class CopyLink matrix j
    real scalar i
    for (i = 1; i <= n; i++) {
        y = CopyLink()
        swap(y.next, x)
        swap(x, y)
    }
    z = x
    j = J(1, 2, x)
    return((cnest_depth(x), cnest_depth(z), cnest_depth(j[1, 2])))
}
snest_copies(3)
snest_copies(499)
cnest_copies(499)
snest_copies(500)
cnest_copies(500)
snest_copies(100000)
cnest_copies(100000)
snest_copies(3)
cnest_copies(3)
end
