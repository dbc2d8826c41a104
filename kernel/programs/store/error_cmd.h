// The error command: ends with the return code that its expression gives,
// after printing that code's standard message.
#pragma once

// The worker of error: rounds the value to the nearest integer, prints the
// message of the code and returns the code the command ends with.
int error_code_msg(double value);
