* A class value freed while a quiet exit() is pending still has its
* destructors run, own class first; one freed while an error is pending
* does not. An error raised by a destructor is reported and does not end
* what freed the value: the function returns its result and the statement
* goes on.
kavu
class dp_base { real scalar v; void destroy() }
void dp_base::destroy() { printf("destroy dp_base\n") }
class dp_kid extends dp_base { void destroy() }
void dp_kid::destroy() { printf("destroy dp_kid\n") }
class dp_bad { void destroy() }
void dp_bad::destroy() { printf("destroy dp_bad\n"); _error(3301) }
void dp_exits() { class dp_kid scalar c; printf("exit\n"); exit() }
void dp_fails() { class dp_kid scalar c; _error(3300) }
real scalar dp_returns() { class dp_bad scalar d; return(5) }
dp_exits()
dp_fails()
dp_returns()
x = dp_returns() + 1
x
end
