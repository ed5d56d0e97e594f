// Every condition is evaluated from empty stacks: what an earlier condition left in the
// stacks' slots never shows in a later one, not even through the bottom slot that a pop
// from an empty stack reads.

#include <string>

#include "interpreter_fixture.h"

namespace qm {
namespace {

using test::Messages;

TEST(FreshStacks, AnEmptyPopReadsTheSameWhateverCameBefore) {
    // '(X)' has no item: its test takes the bottom slot, which a fresh evaluation holds as
    // the plain number 0, that is item 0, which is held. '!(X)' is its negation.
    struct Case {
        const char* before;
        const char* condition;
        int value;
    };
    const Case cases[] = {
        {"", "(X)", 1},         {"(%1 = 0)", "(X)", 1}, // leaves the result 1 in the bottom slot
        {"%1 = 0", "(X)", 1},                           // leaves a reference to item 1 there
        {"(%1 = 5)", "(X)", 1}, {"(%1 = 0)", "!(X)", 0}, {"%1 = 0", "!(X)", 0},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, 2, 1);
        f.setItem(1, 0, 0);
        f.setCommand(std::string("O ") + c.before);
        evaluateCondition(f.r());
        f.platform.clearLog();
        f.setCommand(std::string("O ") + c.condition);
        EXPECT_EQ(int{evaluateCondition(f.r())}, c.value) << c.before << " then " << c.condition;
        EXPECT_EQ(f.messages(), Messages{"Can't remove an operand from an empty stack!"})
            << c.before << " then " << c.condition;
    }
}

} // namespace
} // namespace qm
