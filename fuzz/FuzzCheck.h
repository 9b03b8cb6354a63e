#pragma once

#include <cstdio>
#include <cstdlib>

// A property of the code under test that failed: print where, and abort, so that both
// libFuzzer and the corpus driver report the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
