// The story interpreter: the markup scanner, the command set, the condition evaluator
// and the hotword records.
#pragma once

#include <cstdint>

namespace qm {

struct Reader;

// ---- Markup scanner ---------------------------------------------------------------------

enum ScannerStateCode : int32_t {
    kInText = 0,
    kInCommand = 1,
    kSkipping = 2,
    kBetweenWords = 3,
};

constexpr int32_t kWordBufferSize = 300;    // NUL included
constexpr int32_t kCommandBufferSize = 400; // NUL included
constexpr int32_t kLongRunLimit = 150;      // running text is handed over past this

struct MarkupScanner {
    int32_t state;
    int16_t textPosition;
    char wordBuffer[kWordBufferSize];
    int16_t wordLength;
    char commandBuffer[kCommandBufferSize];
    int16_t commandLength;
    int16_t argumentCursor; // where the argument readers read, while a command executes
    uint8_t headingCapture; // only H and J change it, never the start of a paragraph
    uint8_t lastCondition;
    uint8_t commandOverflowShown; // the command in the buffer has already been cut
};

// Composes the page for one paragraph text: running words and the heading go to the
// display list, every complete command to executeCommand.
void scanParagraph(Reader& r, const char* text);
// Command J: hands the captured heading to the page and empties the word buffer.
void closeHeading(Reader& r);
// Hands the running text collected so far to the page and empties the word buffer.
void flushWords(Reader& r);
// After a blank in running text: hands the collected run over once it is longer than
// 150 characters.
void flushLongRun(Reader& r);
// Appends a text, and then a second one, to the word buffer (commands a, l and u). Texts
// that would bring the buffer to 300 characters or more show "%d is Too many letters in
// word" with the length it would have had, and only what fits is kept.
void appendToWordBuffer(Reader& r, const char* text, const char* then = nullptr);

// ---- Command set ------------------------------------------------------------------------

// Executes the command in the command buffer; false makes the scanner skip to the next '}'.
bool executeCommand(Reader& r);
// Argument readers over the command buffer at the argument cursor.
void skipTo(Reader& r, char c);
int32_t readNumber(Reader& r);

// ---- Conditions -------------------------------------------------------------------------

constexpr int32_t kStackSize = 10;

enum OperandKind : int32_t {
    kPlainValue = 0,
    kItemReference = 2,
    kRightValue = 3,
};

struct Operand {
    int16_t number;
    int32_t kind;
};

struct Operator {
    int16_t character;
    int16_t depth;
};

struct ConditionEvaluator {
    Operand operands[kStackSize];
    int16_t operandCount;
    Operator operators[kStackSize];
    int16_t operatorCount;
};

// Evaluates the condition of the O or o command in the command buffer; 0 is false.
uint8_t evaluateCondition(Reader& r);

// The evaluator's stacks. A push that brings a stack to 10 entries shows its overflow
// message; a push onto a full stack shows it again and stores nothing. A pop from an empty
// stack shows its message, leaves the count at 0 and uses the bottom slot.
void pushOperand(Reader& r, int16_t number, int32_t kind);
void pushOperator(Reader& r, int16_t character, int16_t depth);
int16_t popOperand(Reader& r);
// As popOperand, but an item reference gives the item's value.
int16_t popOperandValue(Reader& r);
void popOperator(Reader& r);
// Moves the argument cursor over the right-hand operand of '&' or '|' standing at depth d:
// it stops on the ')' that brings the level back to d, or at the end of the command.
void skipOperand(Reader& r, int16_t d);

// ---- Hotwords ---------------------------------------------------------------------------

constexpr int32_t kMaxHotwords = 100;
constexpr int32_t kAnswerSize = 20; // 19 characters and the NUL
constexpr int32_t kLabelSize = 100; // 99 characters and the NUL

struct Hotword {
    char kind; // 'M', 'g', 'm', 'N', 'Q', 'R', 'L', 'd', 'S' or 'u'
    int16_t subject;
    int32_t amount;
    uint8_t threshold2;
    uint8_t threshold3;
    char answer1[kAnswerSize];
    char answer2[kAnswerSize];
    char answer3[kAnswerSize];
    int16_t controlId;
    int16_t target; // paragraph indexes, as the markup writes them
    int16_t fallbackTarget;
    int16_t target2;
    int16_t target3;
};

struct HotwordTable {
    Hotword records[kMaxHotwords];
    int16_t hotwordCount;
};

// The hotword readers work on the record at index hotwordCount, which the caller has
// checked to be inside the table, and return false when the control could not be made
// (the record is then not counted).
// A text button (label up to the next double quote) or a picture button ('$' optional,
// then the picture index), then one optional blank and the target.
bool readHotwordButton(Reader& r, Hotword& h, bool isText);
// L and d: '"label" (p1) t1 (p2) t2 (p3) t3 f'.
bool readChanceHotword(Reader& r, Hotword& h, char kind);
// S: '(a1) t1 (a2) t2 (a3) t3 f'.
bool readAnswerHotword(Reader& r, Hotword& h);

} // namespace qm
