* A member function's definition returns the type its class declared:
* each definition below differs in element or organisation and is
* refused; the matching ones are taken and run
kavu
class RetDecl {
    void f()
    real scalar g()
    static string rowvector h()
    virtual numeric colvector v()
    real scalar ok()
}
real scalar RetDecl::f() return(1)
void RetDecl::g() { }
real matrix RetDecl::g() return(1)
string scalar RetDecl::g() return("a")
string colvector RetDecl::h() return("a")
numeric rowvector RetDecl::v() return(1)
transmorphic colvector RetDecl::v() return(1)
void RetDecl::f() { }
real scalar RetDecl::g() return(2)
string rowvector RetDecl::h() return(("a", "b"))
numeric colvector RetDecl::v() return((1 \ 2))
real scalar RetDecl::ok() return(g() + rows(v()) + cols(h()))
x = RetDecl()
x.ok()
end
