// The Kavu library and object-file commands: kavu klib (create, add,
// index, query, OFFICIAL, USER), kavu kosave and kavu describe using, and
// the helpers they share with the other kavu management commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KavuValue;

// kavu klib ... and kavu kosave ... (reached as kavu_klib, kavu_kosave).
int kavu_klib_cmd(int arg);
int kavu_kosave_cmd(int arg);
// kavu describe using FILE: the members of a library (args after "using").
int kavu_describe_using(const std::string &args);
// The library name rule: the last path component begins with "l" and, unless
// official mode is on, not with "lkavu"; 0 or 198 after the message.
int klib_check_name(const std::string &name);

// From the name-list parser of the management commands (kavu_manage.cpp):
// a list of functions (names required, matrices not allowed); 0 or the code
// after its message.
int kavu_function_list(const std::string &list, std::vector<KavuValue *> *out);
// The type text of a function's return type ("auto " first when autoloaded).
std::string kavu_type_text(int32_t element, int16_t organisation, bool autoloaded);
std::string kavu_with_commas(uint64_t x);
