// The entry points of one fuzz program. Before the first input the book is compiled and a
// hook is installed that counts the heap allocations of the reader's thread (see
// coreStep in fuzz/session.h); an input for which the driver reports a fault ends the run
// as a crash, with the report.
#pragma once

#include <pthread.h>
#include <sanitizer/allocator_interface.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/drivers.h"

namespace qm::fuzz::detail {

inline pthread_t readerThread;

inline void countAllocation(const volatile void*, size_t) {
    AllocationCount& a = allocationCount();
    if (a.counting && pthread_equal(pthread_self(), readerThread) != 0) {
        ++a.count;
    }
}

inline void ignoreFree(const volatile void*) {}

inline void startTarget() {
    quillmoorBook();
    allocationCount();
    readerThread = pthread_self();
    // Both hooks must be given, or neither is installed.
    if (__sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree) == 0) {
        std::fprintf(stderr, "fuzz: the allocation hook could not be installed\n");
        std::abort();
    }
}

} // namespace qm::fuzz::detail

#define QM_FUZZ_TARGET(DRIVER)                                                                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        qm::fuzz::detail::startTarget();                                                           \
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
