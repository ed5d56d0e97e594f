// Fuzz target: see runScanText in fuzz/drivers.h.

#include "fuzz/fuzz_target.h"

QM_FUZZ_TARGET(qm::fuzz::runScanText)
