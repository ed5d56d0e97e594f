// Fuzz target: see runBookSource in fuzz/drivers.h.

#include "fuzz/fuzz_target.h"

QM_FUZZ_TARGET(qm::fuzz::runBookSource)
