// The terminal host of the kernel: the application's run step.
#include <cstdio>

int main(int argc, char **argv)
{
    (void)argc; (void)argv;
    return 0;
}
