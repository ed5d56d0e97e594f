// The condition evaluator: condition text in (with items set), value and messages out.

#include <string>

#include "interpreter_fixture.h"

namespace qm {
namespace {

using test::Messages;

struct ConditionsTest : ::testing::Test, test::InterpreterFixture {
    ConditionsTest() {
        setItem(0, 2, 1); // item 0: value 2, held
        setItem(1, 0, 0); // item 1: value 0, not held
    }
    int evaluate(const std::string& condition) {
        setCommand("O " + condition);
        return evaluateCondition(r());
    }
};

TEST_F(ConditionsTest, ValuesOfConditions) {
    struct Case {
        const char* condition;
        int value;
        Messages messages;
    };
    const Case cases[] = {
        // The worked examples.
        {"(%0 = 2)", 1, {}},
        {"(%1 x %0)", 0, {}},
        {"!(X %1)", 1, {}},
        {"((X %0) & (%1 = 0))", 1, {}},
        {"((%1 = 5) & (X %0))", 0, {}},
        {"((%0 = 1) | (%0 = 2) | (%0 = 3))", 1, {}},
        // Comparisons and the held test.
        {"(%0 x 1)", 1, {}},
        {"(%0 y 2)", 0, {}},
        {"(%0 y 3)", 1, {}},
        {"(%0 x %0)", 0, {}},
        {"(%0 = %0)", 1, {}},
        {"(%0 = 258)", 0, {}}, // whole numbers, not their low bytes
        {"(X %0)", 1, {}},
        {"(%0 X)", 1, {}},
        {"(X %1)", 0, {}},
        {"(%1 X)", 0, {}},
        {"( % 0 = 2 )", 1, {}},
        {"(%0=2)", 1, {}},
        {"!(%0 = 2)", 0, {}},
        {"!((X %1) | (X %0))", 0, {}},
        {"(%0 = 2) & !(X %1)", 1, {}},
        {"(%0 = 2) & (%1 = 1)", 0, {}},
        {"(X %1) | (X %0)", 1, {}},
        // Left to right, without precedence: (1 | 0) & 0.
        {"(X %0) | (X %1) & (X %1)", 0, {}},
        // The settled right-hand side is never read: its missing item says nothing.
        {"((%1 = 5) & (X %7))", 0, {}},
        {"((%0 = 2) | (X %8))", 1, {}},
        {"((%0 = 1) | (%0 = 2) | (X %8))", 1, {}},
        {"(X %1) & (X %0", 0, {}},
        // Without parentheses nothing is tested: the last number stands.
        {"%0 = 2", 2, {}},
        {"%0 = 3", 3, {}},
        {"", 0, {}},
        {"(5)", 0, {}},
        // A comparison whose right-hand side is a group of its own is applied by its
        // own ')', not by the inner one.
        {"(%0 = (2))", 1, {}},
        {"(%0 = (3))", 0, {}},
        // Until then its right value stands on top: '|' finds 3 and skips '(X %0)'.
        {"(%0 = (3) | (X %0))", 0, {}},
        // Items outside the table read as value 0 and not held.
        {"(%5 = 0)", 1, {"Item 5 does not exist"}},
        {"(X %5)", 0, {"Item 5 does not exist"}},
        {"(%0 = %6)", 0, {"Item 6 does not exist"}},
    };
    for (const Case& c : cases) {
        platform.clearLog();
        EXPECT_EQ(evaluate(c.condition), c.value) << c.condition;
        EXPECT_EQ(messages(), c.messages) << c.condition;
    }
}

TEST_F(ConditionsTest, TenOperandsAtOnceStillGiveTheResult) {
    // Eight pending '(X %0) &' and a comparison: ten operands, nine operators.
    std::string condition;
    for (int i = 0; i < 8; ++i) {
        condition += "(X %0) & (";
    }
    condition += "(%0 = 2)" + std::string(8, ')');
    EXPECT_EQ(evaluate(condition), 1);
    EXPECT_EQ(messages(), Messages{"Operands stack overflow"});
    EXPECT_EQ(r().conditions.operandCount, 1);
}

TEST_F(ConditionsTest, TenOperatorsAtOnceStillGiveTheResult) {
    EXPECT_EQ(evaluate("!!!!!!!!!(X %1)"), 1); // nine negations of 0
    EXPECT_EQ(messages(), Messages{"Operators stack overflow"});
}

TEST_F(ConditionsTest, AMissingLeftHandSideUsesTheBottomSlot) {
    setItem(1, 1, 0);
    // The right value 1 was the only operand; the empty pop reads it again, as item 1.
    EXPECT_EQ(evaluate("(= 1)"), 1);
    EXPECT_EQ(messages(), Messages{"Can't remove an operand from an empty stack!"});
}

TEST_F(ConditionsTest, StacksStopAtTheirEnd) {
    Reader& rd = r();
    for (int16_t i = 1; i <= kStackSize + 1; ++i) {
        pushOperand(rd, i, kPlainValue);
        pushOperator(rd, '&', i);
    }
    EXPECT_EQ(rd.conditions.operandCount, kStackSize);
    EXPECT_EQ(rd.conditions.operatorCount, kStackSize);
    EXPECT_EQ(messages(), (Messages{"Operands stack overflow", "Operators stack overflow",
                                    "Operands stack overflow", "Operators stack overflow"}));
    EXPECT_EQ(popOperand(rd), kStackSize); // the refused eleventh was not stored

    platform.clearLog();
    rd.conditions.operandCount = 0;
    rd.conditions.operatorCount = 0;
    EXPECT_EQ(popOperand(rd), 1); // the bottom slot
    popOperator(rd);
    EXPECT_EQ(rd.conditions.operandCount, 0);
    EXPECT_EQ(rd.conditions.operatorCount, 0);
    EXPECT_EQ(messages(), (Messages{"Can't remove an operand from an empty stack!",
                                    "Can't remove an operator from an empty stack!"}));
}

TEST_F(ConditionsTest, PopOperandValueReadsItemReferences) {
    Reader& rd = r();
    pushOperand(rd, 0, kItemReference);
    pushOperand(rd, 0, kRightValue);
    EXPECT_EQ(popOperandValue(rd), 0);
    EXPECT_EQ(popOperandValue(rd), 2);
}

} // namespace
} // namespace qm
