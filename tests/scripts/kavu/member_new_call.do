* A constructor or destructor called by the user, through a value, a
* pointer or by its bare name in a member function, is refused with the
* one message, whichever of the two it is
kavu
class NewCall { real scalar v; void new(); void destroy(); void f(); void g() }
void NewCall::new() v = 1
void NewCall::destroy() { }
void NewCall::f() new()
void NewCall::g() destroy()
void callnew() { class NewCall scalar c; c.new() }
void callnew2() { class NewCall scalar c; pointer(class NewCall scalar) scalar p; p = &c; p->new() }
void calldestroy() { class NewCall scalar c; c.destroy() }
void calldestroy2() { class NewCall scalar c; pointer(class NewCall scalar) scalar p; p = &c; p->destroy() }
x = new()
c = NewCall()
c.v
end
