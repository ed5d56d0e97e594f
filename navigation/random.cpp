// The program's one random number generator, seeded from the tick count at first use.

#include "shell/reader.h"

namespace qm {

int32_t nextRandom(Reader& r) {
    RandomGenerator& g = r.random;
    if (g.randomSeeded == 0) {
        g.state = r.platform.tickCount() / 60u;
        g.randomSeeded = 1;
    }
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int32_t>((g.state >> 16) & 32767u);
}

}  // namespace qm
