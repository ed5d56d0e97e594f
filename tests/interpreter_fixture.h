// A reader on the fixture book with a main window and measured fonts, ready for the story
// interpreter: helpers run one paragraph text or one command and describe what came out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm::test {

struct InterpreterFixture {
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;

    InterpreterFixture() {
        platform.setBitmapCatalog(kBitmaps, sizeof kBitmaps / sizeof kBitmaps[0]);
        reader = std::make_unique<Reader>(kFixtureBook, platform);
        platform.createMainWindow("t", Rect{0, 0, 325, 349}, "&Menu", nullptr, 0);
        reader->window.clientRect = platform.clientRect();
        reader->window.lightFont = platform.createFont(-21, 300);
        reader->window.boldFont = platform.createFont(-21, 700);
        reader->layout.fontHeight = 16;
        reader->layout.averageCharWidth = 7;
        reader->layout.rightLimit = reader->window.clientRect.right - 24;
        reader->saved.bytes[kSavedSound] = 1; // sound on, so that A plays
        platform.clearLog();
    }

    Reader& r() { return *reader; }
    Item& item(int i) { return reader->story.items[i]; }
    void setItem(int i, int value, int held) {
        item(i).value = static_cast<uint8_t>(value);
        item(i).held = static_cast<uint8_t>(held);
    }

    void scan(const std::string& text) { scanParagraph(*reader, text.c_str()); }

    // Puts one command (without its '<' and '>') into the command buffer and executes it.
    bool run(const std::string& command) {
        setCommand(command);
        return executeCommand(*reader);
    }
    void setCommand(const std::string& command) {
        MarkupScanner& s = reader->scanner;
        std::snprintf(s.commandBuffer, sizeof s.commandBuffer, "%s", command.c_str());
        s.commandLength = static_cast<int16_t>(std::strlen(s.commandBuffer));
        s.argumentCursor = 1;
    }

    // The display list, one token per item: T[text], H[text], U, P, Tab, B, D, W0..W2,
    // V<bitmap> (ends the line) or v<bitmap> (stays on it), F<maxChars>, Btn[label] or
    // Btn<bitmap>.
    std::string page() const {
        std::string out;
        const DisplayList& list = reader->displayList;
        for (int i = 0; i < list.count; ++i) {
            const PageItem& it = list.items[i];
            if (!out.empty()) {
                out += "|";
            }
            switch (it.kind) {
            case kItemText:
                out += "T[" + std::string(it.text) + "]";
                break;
            case kItemHeading:
                out += "H[" + std::string(it.text) + "]";
                break;
            case kItemLineBreak:
                out += "U";
                break;
            case kItemParagraphBreak:
                out += "P";
                break;
            case kItemTab:
                out += "Tab";
                break;
            case kItemBoldOn:
                out += "B";
                break;
            case kItemBoldOff:
                out += "D";
                break;
            case kItemAlignLeft:
            case kItemAlignCentre:
            case kItemAlignRight:
                out += "W" + std::to_string(it.kind - kItemAlignLeft);
                break;
            case kItemPicture:
                out += (it.staysOnLine ? "v" : "V") + std::to_string(it.value);
                break;
            case kItemField:
                out += "F" + std::to_string(reader->controls.fields[it.value].maxChars);
                break;
            case kItemButton: {
                const HotwordButton& b = reader->controls.buttons[it.value];
                if (b.bitmap != 0) {
                    out += "Btn" + std::to_string(bitmapIdOf(it.value));
                } else {
                    out += "Btn[" + std::string(b.text) + "]";
                }
                break;
            }
            default:
                out += "?" + std::to_string(it.kind);
                break;
            }
        }
        return out;
    }

    // The resource identifier of a picture button's bitmap, from the platform's log.
    int bitmapIdOf(int buttonIndex) const {
        Handle bitmap = reader->controls.buttons[buttonIndex].bitmap;
        for (int i = platform.callCount() - 1; i >= 0; --i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::LoadBitmap && c.handle == bitmap) {
                return c.id;
            }
        }
        return -1;
    }

    // Every message shown since the fixture was set up, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (int i = 0; i < platform.callCount(); ++i) {
            if (platform.call(i).kind == CallKind::MessageBox) {
                out.emplace_back(platform.call(i).text);
            }
        }
        return out;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (int i = 0; i < platform.callCount(); ++i) {
            if (platform.call(i).kind == CallKind::PlaySound) {
                out.emplace_back(platform.call(i).text);
            }
        }
        return out;
    }
};

using Messages = std::vector<std::string>;

} // namespace qm::test
