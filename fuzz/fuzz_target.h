// The entry points of one fuzz program: the book is compiled before the first input, and
// an input for which the driver reports a fault ends the run as a crash, with the report.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "fuzz/drivers.h"

#define QM_FUZZ_TARGET(DRIVER)                                                                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        qm::fuzz::quillmoorBook();                                                                 \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                      \
        std::string faults = DRIVER(data, size);                                                   \
        if (!faults.empty()) {                                                                     \
            std::fprintf(stderr, "fuzz: %s found:\n%s", #DRIVER, faults.c_str());                  \
            std::abort();                                                                          \
        }                                                                                          \
        return 0;                                                                                  \
    }
