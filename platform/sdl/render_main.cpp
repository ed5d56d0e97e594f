// quillmoor-render: draws one page of the book as the reader shows it (the real fonts,
// the real pictures, the real layout) and saves it as a PNG. It runs the reader without
// a screen (SDL's offscreen driver and software renderer), keeps the saved state in
// memory and makes no sound, so it touches nothing of a reader's own.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/desktop.h"

namespace {

// Parses the command line in full, starts the reader over an offscreen platform, and only then
// applies the items and states, because the book's item count is known only from the running
// reader. The page is opened next, by a menu command, a built-in screen or a paragraph number,
// then pumped and scrolled. Listing, typing, opening the menu, dumping and saving follow in that
// fixed order, so each shows what the steps before it left. Arguments that cannot be used end with
// status 2, a failed start or an unwritten picture with status 1.
void usage() {
    std::fprintf(stderr,
                 "usage: quillmoor-render PAGE OUT.png [options]\n"
                 "  PAGE        a paragraph number, or one of: presents title bookinfo help\n"
                 "              about sounds inventory hints restart objective credits\n"
                 "  --scroll N  scroll the page down by N pixels (whole 16-pixel lines)\n"
                 "  --hold I    the reader holds item I (may be given again)\n"
                 "  --state I=V item I is in state V\n"
                 "  --sound off the sound setting is off\n"
                 "  --screen H  a screen H pixels high (the window follows from it; 768)\n"
                 "  --window    save the whole window, with its menu bar and scroll bar\n"
                 "  --menu      with --window: show the menu opened\n"
                 "  --type TEXT type TEXT into the page's answer field\n"
                 "  --list      print the page's controls\n"
                 "  --client WxH  lay the page out in a client area W by H pixels\n"
                 "  --dump      print where the layout put every piece of the page and every\n"
                 "              control (OUT.png may then be -, for no picture)\n");
}

// A row uses either its command or its screen: main tests command first, and a command of 0 sends
// it on to screen.
struct Named {
    const char* name;
    int32_t command; // a menu or icon command, or 0
    int32_t screen;  // else a built-in screen
};

// The names are compared exactly and in full, before PAGE is tried as a number. The row for
// presents is matched by its screen value and opens nothing.
const Named kNamed[] = {
    {"presents", 0, qm::kScreenPresents},  {"title", 0, qm::kScreenTitle},
    {"bookinfo", 0, qm::kScreenBookInfo},  {"help", qm::IDC_HELP, 0},
    {"about", qm::IDM_ABOUT, 0},           {"sounds", qm::IDM_SOUNDS, 0},
    {"inventory", qm::IDM_INFORMATION, 0}, {"hints", qm::IDM_HINTS, 0},
    {"restart", qm::IDM_RESTART, 0},       {"objective", qm::IDM_OBJECTIVE, 0},
    {"credits", qm::IDM_CREDITS, 0},
};

const char* kindName(qm::ControlKind kind) {
    switch (kind) {
    case qm::ControlKind::EditField:
        return "field";
    case qm::ControlKind::OwnerDrawButton:
        return "picture-button";
    case qm::ControlKind::BorderedOwnerDrawButton:
        return "hotword";
    case qm::ControlKind::PushButton:
        return "push-button";
    case qm::ControlKind::CheckBox:
        return "check-box";
    case qm::ControlKind::IconButton:
        return "icon";
    }
    // Reached only by a value outside the cases above; the switch has no default.
    return "?";
}

// A whole number from min to max, or false.
bool readNumber(const char* text, long min, long max, int32_t& value) {
    // strtol leaves end at the first character it did not use. With "12px" that is the p, so the
    // text is refused; with an empty text end equals text, refused too. A number too big for a
    // long comes back as the largest long, which the range test turns away. The caller's value is
    // written only on success.
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < min || n > max) {
        return false;
    }
    value = static_cast<int32_t>(n);
    return true;
}

// The argument that could not be read, and why; then the usage. Exit status 2.
int badArgument(const std::string& message) {
    std::fprintf(stderr, "quillmoor-render: %s\n", message.c_str());
    usage();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const char* page = nullptr;
    const char* out = nullptr;
    int32_t scroll = 0;
    int32_t screenHeight = 768;
    bool wholeWindow = false;
    bool openMenu = false;
    bool list = false;
    bool soundOff = false;
    bool dump = false;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    const char* typed = nullptr;
    std::vector<int32_t> held;
    std::vector<std::pair<int32_t, int32_t>> states;
    // PAGE and OUT.png, and the options, in any order.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Only a look ahead: an option that takes a value steps over it with its own ++i once it
        // has been accepted.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Builds the message from the option and what followed it: "--scroll abc" gives: --scroll
        // takes a number of pixels, not "abc". At the end of the line it says that nothing
        // follows.
        auto needs = [&](const char* what) {
            return badArgument(a + " takes " + what +
                               (value == nullptr ? ", and nothing follows it"
                                                 : std::string(", not \"") + value + "\""));
        };
        if (a == "--scroll") {
            if (value == nullptr || !readNumber(value, 0, 1000000, scroll)) {
                return needs("a number of pixels");
            }
            ++i;
        } else if (a == "--hold") {
            int32_t item = 0;
            if (value == nullptr || !readNumber(value, 0, 32767, item)) {
                return needs("an item index");
            }
            held.push_back(item);
            ++i;
        } else if (a == "--state") {
            int32_t item = 0;
            int32_t state = 0;
            // Split at the first equals sign: for "3=2" the item is read from "3" and the state
            // from "2". The pair is kept only when both parts are whole numbers in range.
            const char* equals = value == nullptr ? nullptr : std::strchr(value, '=');
            if (equals == nullptr ||
                !readNumber(std::string(value, equals).c_str(), 0, 32767, item) ||
                !readNumber(equals + 1, 0, 255, state)) {
                return needs("ITEM=STATE");
            }
            states.emplace_back(item, state);
            ++i;
        } else if (a == "--sound") {
            if (value == nullptr ||
                (std::strcmp(value, "off") != 0 && std::strcmp(value, "on") != 0)) {
                return needs("off or on");
            }
            // The last --sound given wins, so "--sound off --sound on" leaves the setting alone.
            soundOff = std::strcmp(value, "off") == 0;
            ++i;
        } else if (a == "--screen") {
            if (value == nullptr || !readNumber(value, 200, 100000, screenHeight)) {
                return needs("a screen height in pixels (200 or more)");
            }
            ++i;
        } else if (a == "--window") {
            wholeWindow = true;
        } else if (a == "--menu") {
            openMenu = true;
        } else if (a == "--type") {
            if (value == nullptr) {
                return needs("the text to type");
            }
            typed = value;
            ++i;
        } else if (a == "--list") {
            list = true;
        } else if (a == "--dump") {
            dump = true;
        } else if (a == "--client") {
            if (value == nullptr || std::sscanf(value, "%dx%d", &clientWidth, &clientHeight) != 2 ||
                clientWidth <= 0 || clientHeight <= 0) {
                return needs("a client size WIDTHxHEIGHT");
            }
            ++i;
        } else if (a == "-h" || a == "--help") {
            usage();
            // A lone "-" is let through by the length test, as it is a valid OUT.png that means no
            // picture.
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return badArgument("unknown option \"" + a + "\"");
        } else if (page == nullptr) {
            page = argv[i];
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            return badArgument("\"" + a + "\" is one argument too many (PAGE is \"" + page +
                               "\", OUT.png \"" + out + "\")");
        }
    }
    // PAGE is filled before OUT.png, so a missing page means that both are missing.
    if (page == nullptr || out == nullptr) {
        return badArgument(page == nullptr ? "PAGE and OUT.png are missing" : "OUT.png is missing");
    }
    // Tested after the loop, so that --menu may come before --window.
    if (openMenu && !wholeWindow) {
        return badArgument("--menu opens the menu of the whole window: give --window too");
    }

    qm::SdlOptions options;
    options.className = "QuillmoorRender";
    options.videoDriver = "offscreen";
    options.renderDriver = "software";
    options.audio = false;
    options.memoryStateFile = true;
    options.singleInstance = false;
    options.messageBoxes = false;
    options.screenHeight = screenHeight;
    options.clientWidth = clientWidth;
    options.clientHeight = clientHeight;
    // Static because desktopReader needs a platform that lives as long as the process.
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "quillmoor-render: %s\n", platform.error());
        return 1;
    }
    qm::Reader& r = qm::desktopReader(platform);
    int32_t code = 0;
    if (!qm::startUp(r, &code)) {
        std::fprintf(stderr, "quillmoor-render: the reader did not start\n");
        return 1;
    }
    r.layoutDump.enabled = dump ? 1 : 0;
    // The opening sequence is not waited for.
    platform.killTimer(qm::kOpeningTimerId);
    r.state.pendingScreen = qm::kScreenNone;
    // The items named must be the book's, each state one of its item's.
    const std::string items =
        r.story.itemCount == 0 ? std::string("the book has no items")
                               : "the book has items 0 to " + std::to_string(r.story.itemCount - 1);
    // Only the upper bound is tested, since readNumber has already refused negative indexes. A
    // book with no items refuses every --hold.
    for (int32_t i : held) {
        if (i >= r.story.itemCount) {
            return badArgument("--hold " + std::to_string(i) + ": " + items);
        }
        r.story.items[i].held = 1;
    }
    for (auto [i, v] : states) {
        std::string option = "--state " + std::to_string(i) + "=" + std::to_string(v) + ": ";
        if (i >= r.story.itemCount) {
            return badArgument(option + items);
        }
        const qm::Item& item = r.story.items[i];
        // An item with 3 states takes 0 to 2 and refuses 3. One with a state count of 0 has no
        // limit here but the 255 set when the option was read, which also keeps the cast to
        // uint8_t below from losing anything.
        if (item.stateCount > 0 && v >= item.stateCount) {
            return badArgument(option + "item " + std::to_string(i) + " \"" + item.name +
                               "\" has states 0 to " + std::to_string(item.stateCount - 1));
        }
        r.story.items[i].value = static_cast<uint8_t>(v);
    }
    if (soundOff) {
        r.saved.bytes[qm::kSavedSound] = 0;
    }

    // Stays null when no name matches; PAGE must then be a paragraph number.
    const Named* named = nullptr;
    for (const Named& n : kNamed) {
        if (std::strcmp(page, n.name) == 0) {
            named = &n;
        }
    }
    if (named != nullptr && named->screen == qm::kScreenPresents) {
        // A first start has just shown it, as a reader first sees it.
    } else if (named != nullptr && named->command != 0) {
        r.onCommand(static_cast<uint32_t>(named->command), 0);
    } else if (named != nullptr) {
        qm::ShowSpecialScreen(r, named->screen);
    } else {
        char* end = nullptr;
        long number = std::strtol(page, &end, 10);
        // Paragraphs count from 1, so 0 is refused, as is a misspelt name, from which strtol reads
        // no digits.
        if (end == page || *end != '\0' || number < 1 || number > r.book.text.paragraphCount) {
            std::fprintf(stderr, "quillmoor-render: no page %s (paragraphs 1 to %d)\n", page,
                         r.book.text.paragraphCount);
            return 2;
        }
        qm::GoToParagraph(r, static_cast<int16_t>(number), qm::kGoStory);
    }
    platform.pump();
    // Stopped again so that a timer set since the first stop does not run on into the pumps below.
    platform.killTimer(qm::kOpeningTimerId);
    // Only whole lines are scrolled: 40 pixels make two steps (32 pixels), and 15 make none.
    for (int32_t done = 0; done + 16 <= scroll; done += 16) {
        r.onVScroll(qm::kScrollLineDown);
    }
    platform.pump();

    // Printed before any typing or menu, so it gives the controls as the scrolled page has them,
    // one a line: identifier, kind, left, top, right, bottom, and whether shown or disabled.
    if (list) {
        for (qm::Handle h : platform.controls()) {
            qm::SdlControlInfo info;
            if (platform.controlInfo(h, &info)) {
                std::printf("%d %s %d %d %d %d %s%s\n", info.id, kindName(info.kind),
                            info.rect.left, info.rect.top, info.rect.right, info.rect.bottom,
                            info.visible ? "shown" : "hidden", info.enabled ? "" : " disabled");
            }
        }
    }
    if (typed != nullptr) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The text is passed through "%s", so a percent sign in it is typed as it stands. The copy
        // is bounded by the event's own array.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
        SDL_PushEvent(&e);
        platform.pump();
    }
    // The menu is opened by a queued Alt+M key press, after the typing so that the text goes to
    // the page first. The pump handles the key before the picture is saved.
    if (openMenu) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_m;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
        platform.pump();
    }
    if (dump) {
        // Static, to keep 64 KB off the stack.
        static char text[64 * 1024];
        qm::formatLayoutDump(r, text, static_cast<int32_t>(sizeof text));
        std::fputs(text, stdout);
    }
    // By now the list and the dump have been printed, so leaving here skips only the picture.
    if (std::strcmp(out, "-") == 0) {
        return 0;
    }
    bool saved = wholeWindow ? platform.saveWindowPng(out) : platform.saveClientPng(out);
    if (!saved) {
        std::fprintf(stderr, "quillmoor-render: cannot write %s: %s\n", out, SDL_GetError());
        return 1;
    }
    return 0;
}
