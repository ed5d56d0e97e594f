// The condition evaluator of O and o: one pass over the command text with an operand
// stack, an operator stack and a parenthesis depth. Operators apply from left to right,
// without precedence; '&' and '|' skip their right-hand group once the result is settled.

#include "interpreter/cursor.h"
#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

// An item reference outside the item table reads as value 0 and not held.
const Item* referencedItem(Reader& r, int16_t i) {
    if (i >= 0 && i < r.story.itemCount) {
        return &r.story.items[i];
    }
    showMessageNumber(r.platform, "Item %d does not exist", i);
    return nullptr;
}

uint8_t itemValue(Reader& r, int16_t i) {
    const Item* item = referencedItem(r, i);
    return item != nullptr ? item->value : 0;
}

uint8_t itemHeld(Reader& r, int16_t i) {
    const Item* item = referencedItem(r, i);
    return item != nullptr ? item->held : 0;
}

Operand* topOperand(Reader& r) {
    ConditionEvaluator& e = r.conditions;
    return e.operandCount > 0 ? &e.operands[e.operandCount - 1] : nullptr;
}

const Operator* topOperator(Reader& r) {
    ConditionEvaluator& e = r.conditions;
    return e.operatorCount > 0 ? &e.operators[e.operatorCount - 1] : nullptr;
}

bool isTest(int16_t op) {
    return op == '=' || op == 'x' || op == 'y' || op == 'X';
}

// ')' : applies a test that stands at this depth, closes the level, and then applies the
// logical operators waiting at the enclosing level.
void closeGroup(Reader& r, int16_t& depth) {
    const Operator* top = topOperator(r);
    if (top != nullptr && top->depth == depth && isTest(top->character)) {
        int16_t op = top->character;
        popOperator(r);
        int16_t result;
        if (op == 'X') {
            int16_t i = popOperand(r);
            result = itemHeld(r, i);
        } else {
            int32_t v = popOperandValue(r);
            int16_t i = popOperand(r);
            int32_t value = itemValue(r, i);
            result = static_cast<int16_t>(op == '='   ? value == v
                                          : op == 'x' ? value > v
                                                      : value < v);
        }
        pushOperand(r, result, kPlainValue);
    }
    depth = static_cast<int16_t>(depth - 1);

    // A test still waiting here (its right-hand side was a group of its own) is left for
    // the ')' of its own level.
    while ((top = topOperator(r)) != nullptr && top->depth == depth) {
        int16_t op = top->character;
        if (op == '!') {
            popOperator(r);
            if (Operand* operand = topOperand(r)) {
                operand->number = static_cast<int16_t>(operand->number == 0 ? 1 : 0);
            }
        } else if (op == '&' || op == '|') {
            popOperator(r);
            auto a = static_cast<uint8_t>(popOperand(r));
            auto b = static_cast<uint8_t>(popOperand(r));
            bool result = op == '&' ? (a != 0 && b != 0) : (a != 0 || b != 0);
            pushOperand(r, static_cast<int16_t>(result ? 1 : 0), kPlainValue);
        } else {
            break;
        }
    }
}

} // namespace

void pushOperand(Reader& r, int16_t number, int32_t kind) {
    ConditionEvaluator& e = r.conditions;
    if (e.operandCount >= kStackSize) {
        showMessage(r.platform, "Operands stack overflow");
        return;
    }
    e.operands[e.operandCount] = Operand{number, kind};
    e.operandCount = static_cast<int16_t>(e.operandCount + 1);
    if (e.operandCount == kStackSize) {
        showMessage(r.platform, "Operands stack overflow");
    }
}

void pushOperator(Reader& r, int16_t character, int16_t depth) {
    ConditionEvaluator& e = r.conditions;
    if (e.operatorCount >= kStackSize) {
        showMessage(r.platform, "Operators stack overflow");
        return;
    }
    e.operators[e.operatorCount] = Operator{character, depth};
    e.operatorCount = static_cast<int16_t>(e.operatorCount + 1);
    if (e.operatorCount == kStackSize) {
        showMessage(r.platform, "Operators stack overflow");
    }
}

namespace {

const Operand& popOperandEntry(Reader& r) {
    ConditionEvaluator& e = r.conditions;
    if (e.operandCount <= 0) {
        showMessage(r.platform, "Can't remove an operand from an empty stack!");
        e.operandCount = 0;
        return e.operands[0];
    }
    e.operandCount = static_cast<int16_t>(e.operandCount - 1);
    return e.operands[e.operandCount];
}

} // namespace

int16_t popOperand(Reader& r) {
    return popOperandEntry(r).number;
}

int16_t popOperandValue(Reader& r) {
    const Operand& entry = popOperandEntry(r);
    if (entry.kind == kItemReference) {
        return itemValue(r, entry.number);
    }
    return entry.number;
}

void popOperator(Reader& r) {
    ConditionEvaluator& e = r.conditions;
    if (e.operatorCount <= 0) {
        showMessage(r.platform, "Can't remove an operator from an empty stack!");
        e.operatorCount = 0;
        return;
    }
    e.operatorCount = static_cast<int16_t>(e.operatorCount - 1);
}

void skipOperand(Reader& r, int16_t d) {
    int32_t level = d;
    for (char c; (c = cursorChar(r)) != '\0'; advanceCursor(r)) {
        if (c == '(') {
            ++level;
        } else if (c == ')') {
            --level;
            if (level == d) {
                return; // on the ')', which the evaluation then reads
            }
        }
    }
}

uint8_t evaluateCondition(Reader& r) {
    MarkupScanner& s = r.scanner;
    // The stacks start empty, their slots too: a pop from an empty stack reads the bottom
    // slot, which must not hold what an earlier condition left there.
    r.conditions = ConditionEvaluator{};
    if (s.commandBuffer[0] == '\0') {
        return 0;
    }
    s.argumentCursor = 1;
    passBlank(r);

    int16_t depth = 0;
    bool comparisonPending = false;
    for (char c; (c = cursorChar(r)) != '\0';) {
        switch (c) {
        case '(':
            depth = static_cast<int16_t>(depth + 1);
            break;
        case ')':
            closeGroup(r, depth);
            break;
        case '%':
            if (comparisonPending) {
                if (Operand* top = topOperand(r)) {
                    top->kind = kItemReference;
                }
            } else {
                pushOperand(r, 0, kItemReference);
            }
            break;
        case '=':
        case 'x':
        case 'y':
            pushOperator(r, c, depth);
            pushOperand(r, 0, kRightValue);
            comparisonPending = true;
            break;
        case 'X':
        case '!':
            pushOperator(r, c, depth);
            break;
        case '&':
        case '|': {
            const Operand* top = topOperand(r);
            bool settled = c == '&' ? (top == nullptr || top->number == 0)
                                    : (top != nullptr && top->number != 0);
            advanceCursor(r);
            if (settled) {
                // The cursor stops on the ')' that closes the skipped group; it is read
                // next, as any other ')'.
                skipOperand(r, depth);
            } else {
                pushOperator(r, c, depth);
            }
            continue;
        }
        default:
            if (c >= '0' && c <= '9') {
                comparisonPending = false;
                if (Operand* top = topOperand(r)) {
                    top->number = static_cast<int16_t>(top->number * 10 + (c - '0'));
                }
            }
            break;
        }
        advanceCursor(r);
    }

    const Operand* top = topOperand(r);
    return top != nullptr ? static_cast<uint8_t>(top->number & 0xFF) : 0;
}

} // namespace qm
