// foo answers -1 whatever it is given, and keeps answering it.
#include <climits>
#include <cstdio>

#include "a.h"

namespace {

struct Case {
    const char* name;
    int argument;
};

const Case cases[] = {
    {"the report's own call", 1},
    {"zero", 0},
    {"minus one", -1},
    {"smallest int", INT_MIN},
    {"largest int", INT_MAX},
};

int failures = 0;

void expect_minus_one(const char* name, int argument)
{
    const int result = foo(argument);
    if (result != -1) {
        std::printf("FAIL %s: foo(%d) returned %d, expected -1\n", name, argument, result);
        ++failures;
    }
}

} // namespace

int main()
{
    for (const Case& c : cases) {
        expect_minus_one(c.name, c.argument);
    }

    // Calls stand alone: nothing left behind by one call may change the next.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            expect_minus_one("repeated call", c.argument);
        }
    }

    return failures == 0 ? 0 : 1;
}
