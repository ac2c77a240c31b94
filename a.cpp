#include "a.h"

// The argument is accepted and not read: the result is -1 whatever it is.
int foo(int)
{
    return -1;
}
