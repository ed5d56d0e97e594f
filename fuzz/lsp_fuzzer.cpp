// Fuzz target: see runLanguageServer in fuzz/lsp_driver.h.

#include "fuzz/fuzz_target.h"
#include "fuzz/lsp_driver.h"

QM_FUZZ_TARGET(qm::fuzz::runLanguageServer)
