// Fuzz target: see runSession in fuzz/drivers.h.

#include "fuzz/fuzz_target.h"

QM_FUZZ_TARGET(qm::fuzz::runSession)
