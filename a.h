#ifndef HALLO_A_H
#define HALLO_A_H

// The result function: the value the report prints. Defined in a.cpp.
int foo(int);

#endif
