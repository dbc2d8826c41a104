// Complex scalar arithmetic on pairs of doubles. A missing input part, a
// pole, a domain error or a result that is not finite gives both parts the
// system missing value.
#pragma once

void kv_complex_mul(double a, double b, double c, double d, double *re, double *im);
void kv_complex_div(double a, double b, double c, double d, double *re, double *im);
void kv_complex_pow(double a, double b, double c, double d, double *re, double *im);
void kv_complex_exp(double a, double b, double *re, double *im);
void kv_complex_log(double a, double b, double *re, double *im);
void kv_complex_sqrt(double a, double b, double *re, double *im);
void kv_complex_sin(double a, double b, double *re, double *im);
void kv_complex_cos(double a, double b, double *re, double *im);
void kv_complex_tan(double a, double b, double *re, double *im);
void kv_complex_sinh(double a, double b, double *re, double *im);
void kv_complex_cosh(double a, double b, double *re, double *im);
void kv_complex_lngamma(double a, double b, double *re, double *im);
