* A linked list of a million pointers is freed link after link, not by
* one call inside another: replacing its head and dropping it return
* without exhausting the machine's stack.
kavu
pointer scalar link(pointer scalar p) {
    pointer scalar q
    q = p
    return(&q)
}
struct node {
    real scalar v
    pointer(struct node scalar) scalar next
}
pointer(struct node scalar) scalar push(pointer(struct node scalar) scalar head, real scalar v) {
    struct node scalar n
    n.v = v
    n.next = head
    return(&n)
}
p = NULL
for (i = 1; i <= 1000000; i++) p = link(p)
k = 0; r = p
while (r != NULL) {
    k++
    r = *r
}
k
p = NULL
/* a list of structs, dropped by name */
l = NULL
for (i = 1; i <= 1000000; i++) l = push(l, i)
l->v
kavu drop l
"still running"
end
