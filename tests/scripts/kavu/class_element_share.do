* An element read out of a class matrix is that instance: a member of it
* can be assigned to, reading it runs no destructor, and assigning it to a
* variable copies the instance.
kavu class cl { real scalar a; void destroy() }
kavu void cl::destroy() { printf("destroy %g\n", a) }
kavu
void share_test() {
    class cl matrix M
    class cl scalar e
    M = cl(1, 2)
    M[1, 2].a = 4
    M[1, 2].a
    M[1, 1].a = 5
    M[1, 1].a
    M[2].a = 6
    M[1, 2].a
    e = M[1, 1]
    e.a = 8
    M[1, 1].a
    printf("leaving\n")
}
share_test()
end
