/* The report in C, in one module and as plainly as it can be written: what
   the benchmark measures the program's start-up against, built the same
   way. */
#include <stdio.h>

static int result(int argument)
{
    (void)argument;
    return -1;
}

int main(void)
{
    puts("Hallo!");
    printf("Result=%d", result(1));
    return 1;
}
