// <stdio.h> rather than <cstdio>: MinGW's C++ headers would swap the C runtime's
// printf for one of their own, and the report must come from the runtime's.
#include <stdio.h>

#include "a.h"

int main()
{
    puts("Hallo!");
    // No newline after the result: the report leaves its last line open on purpose.
    printf("Result=%d", foo(1));
    // 1, not 0, on every run: a fixed, known status is what callers check for.
    return 1;
}
