// `bookc check`: every command of the book, run alone on a reader of its own.

#include "tools/bookc/check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/preview.h"

namespace bookc {

namespace {

constexpr size_t kShownCommand = 60; // characters of a command quoted in a warning

struct Command {
    std::string text; // between '<' and '>', as the scanner collects it
    int line;
};

// The commands of a paragraph's assembled text, as the scanner collects them when it reads
// them all: '<' starts (or restarts) one, '}' abandons it, '{' is left out, '>' ends it.
std::vector<Command> commandsOf(const SourceParagraph& p) {
    std::vector<Command> commands;
    std::string text;
    std::vector<int> lines;
    for (size_t w = 0; w < p.words.size(); ++w) {
        text += p.words[w];
        text += ' ';
        lines.insert(lines.end(), p.words[w].size() + 1, p.wordLines[w]);
    }
    bool open = false;
    Command current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            open = true;
            current = Command{"", lines[i]};
        } else if (!open) {
            continue;
        } else if (c == '}') {
            open = false;
        } else if (c == '>') {
            commands.push_back(current);
            open = false;
        } else if (c != '{') {
            current.text += c;
        }
    }
    return commands;
}

std::string shown(const std::string& command) {
    std::string s = "<" + command + ">";
    if (s.size() > kShownCommand) {
        s = s.substr(0, kShownCommand - 4) + "...>";
    }
    return s;
}

} // namespace

std::vector<Diagnostic> checkBook(const CompiledBook& book) {
    std::vector<Diagnostic> out;
    const qm::Book& b = book.book;
    PreviewSession session(book);
    // Every restart point recorded, so that u makes its hotword.
    for (int16_t i = 0; i < b.restartPointCount && i < qm::kMaxRestartPoints; ++i) {
        qm::saveRestartPoint(session.reader().story, i, 2);
    }
    session.open(1 <= b.text.paragraphCount ? 1 : 0);
    qm::Reader& r = session.reader();
    qm::HeadlessPlatform& platform = session.platform();

    std::set<int32_t> reached = {qm::kBeginningParagraph, qm::kRestartParagraph,
                                 qm::kObjectiveParagraph, qm::kCreditsParagraph,
                                 qm::kInventoryParagraph, qm::kHintsParagraph};
    for (int16_t i = 0; i < b.itemCount; ++i) {
        reached.insert(b.items[i].paragraphIndex + 1);
    }
    for (int16_t i = 0; i < b.restartPointCount; ++i) {
        reached.insert(b.restartPoints[i].paragraphIndex + 1);
    }

    for (const SourceParagraph& p : book.sourceParagraphs) {
        r.state.currentParagraph = p.number;
        for (const Command& c : commandsOf(p)) {
            auto warn = [&](const std::string& message) {
                out.push_back(Diagnostic{book.path, c.line, shown(c.text) + ": " + message, true});
            };
            qm::destroyPageControls(r);
            r.controls.buttonCount = 0;
            r.controls.fieldCount = 0;
            r.controls.provisionalY = 0;
            r.displayList.count = 0;
            r.textPool.count = 0;
            r.buildBold = 0;
            r.hotwords.hotwordCount = 0;
            r.state.nextTarget.kind = qm::kTargetNone;
            r.state.prevTarget.kind = qm::kTargetNone;
            qm::MarkupScanner& s = r.scanner;
            s.wordLength = 0;
            s.wordBuffer[0] = '\0';
            s.headingCapture = 0;
            s.lastCondition = 0; // so that o and E are tried too
            size_t n = c.text.size() < qm::kCommandBufferSize - 1 ? c.text.size()
                                                                  : qm::kCommandBufferSize - 1;
            std::memcpy(s.commandBuffer, c.text.data(), n);
            s.commandBuffer[n] = '\0';
            s.commandLength = static_cast<int16_t>(n);
            platform.clearLog();

            qm::executeCommand(r);

            for (int32_t i = 0; i < platform.callCount(); ++i) {
                const qm::Call& call = platform.call(i);
                if (call.kind == qm::CallKind::MessageBox) {
                    warn(std::string("the reader shows \"") + call.text + "\"");
                }
            }
            std::vector<int32_t> targets;
            for (int16_t h = 0; h < r.hotwords.hotwordCount && h < qm::kMaxHotwords; ++h) {
                const qm::Hotword& hw = r.hotwords.records[h];
                switch (hw.kind) {
                case 'u':
                    break; // leads where the restart point was recorded
                case 'L':
                    targets.push_back(hw.target);
                    targets.push_back(hw.fallbackTarget);
                    break;
                case 'd':
                    targets.push_back(hw.target);
                    if (hw.threshold2 != 0) {
                        targets.push_back(hw.target2);
                    }
                    if (hw.threshold3 != 0) {
                        targets.push_back(hw.target3);
                    }
                    targets.push_back(hw.fallbackTarget);
                    break;
                case 'S':
                    targets.push_back(hw.target);
                    if (hw.answer2[0] != '\0') {
                        targets.push_back(hw.target2);
                    }
                    if (hw.answer3[0] != '\0') {
                        targets.push_back(hw.target3);
                    }
                    targets.push_back(hw.fallbackTarget);
                    break;
                default:
                    targets.push_back(hw.target);
                    break;
                }
            }
            for (const qm::NavTarget& t : {r.state.nextTarget, r.state.prevTarget}) {
                if (t.kind == qm::kTargetParagraph) {
                    targets.push_back(t.value);
                }
            }
            for (int32_t index : targets) {
                int32_t number = index + 1;
                reached.insert(number);
                if (number < 1 || number > b.text.paragraphCount) {
                    warn("leads to paragraph " + std::to_string(number) + " (index " +
                         std::to_string(index) + "), outside the paragraph table (1 to " +
                         std::to_string(b.text.paragraphCount) + ")");
                } else if (!qm::paragraphHasText(b, static_cast<int16_t>(number)) &&
                           number != qm::kInventoryParagraph && number != qm::kHintsParagraph) {
                    warn("leads to paragraph " + std::to_string(number) + " (index " +
                         std::to_string(index) + "), which has no text");
                }
            }
        }
    }
    for (const SourceParagraph& p : book.sourceParagraphs) {
        if (!p.words.empty() && reached.count(p.number) == 0) {
            out.push_back(Diagnostic{book.path, p.line,
                                     "paragraph " + std::to_string(p.number) +
                                         " is never reached: no hotword, icon, item or "
                                         "restart point leads to it",
                                     true});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Diagnostic& x, const Diagnostic& y) { return x.line < y.line; });
    return out;
}

} // namespace bookc
