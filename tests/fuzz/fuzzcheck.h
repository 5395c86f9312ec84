#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding like a crash: report it and abort
// so libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "property violated at %s:%d: %s\n", __FILE__, __LINE__, #condition);        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
