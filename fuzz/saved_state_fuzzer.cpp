// Fuzz target: see runSavedState in fuzz/drivers.h.

#include "fuzz/fuzz_target.h"

QM_FUZZ_TARGET(qm::fuzz::runSavedState)
