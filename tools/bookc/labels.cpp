// `bookc play` by label: the hotword button on the page that a label names.

#include <cctype>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/preview.h"

namespace bookc {

namespace {

// Finds the one button on the reader's page that a given label names. findLabelledButton gathers
// the live buttons that have text, then sorts out those whose label equals the given one and those
// that begin with it in any letter case. A single fit sets the id; none or several set an error
// that lists the candidates and leave the id as it was.
struct Labelled {
    std::string label;
    int32_t id;
};

// An empty start fits every label. The casts matter because tolower is undefined for a negative
// char, which bytes from 128 up can be.
bool beginsWith(const std::string& label, const std::string& start) {
    if (start.size() > label.size()) {
        return false;
    }
    for (size_t i = 0; i < start.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(label[i])) !=
            std::tolower(static_cast<unsigned char>(start[i]))) {
            return false;
        }
    }
    return true;
}

std::string listed(const std::vector<Labelled>& buttons) {
    std::string s;
    for (const Labelled& b : buttons) {
        s += (s.empty() ? "" : ", ") + ("\"" + b.label + "\" (" + std::to_string(b.id) + ")");
    }
    return s;
}

} // namespace

bool findLabelledButton(const qm::Reader& r, const qm::HeadlessPlatform& platform,
                        const std::string& label, uint32_t& id, std::string& error) {
    std::vector<Labelled> buttons;
    for (int32_t i = 0; i < r.controls.buttonCount; ++i) {
        // A text button's label is drawn by the reader (kept in its record); a button of
        // a built-in screen carries its text itself; a picture button has none.
        const qm::HeadlessControl* c = platform.control(r.controls.buttonWindows[i]);
        const qm::HotwordButton& b = r.controls.buttons[i];
        if (c == nullptr || !c->alive || b.bitmap != 0) {
            continue;
        }
        std::string text = b.textLength > 0 ? std::string(b.text) : std::string(c->text);
        if (!text.empty()) {
            buttons.push_back(Labelled{text, c->id});
        }
    }
    std::vector<Labelled> exact;
    std::vector<Labelled> starting;
    for (const Labelled& b : buttons) {
        if (b.label == label) {
            exact.push_back(b);
        }
        if (beginsWith(b.label, label)) {
            starting.push_back(b);
        }
    }
    // An exact label is also in starting, so exact has to win: "North" then picks its own button
    // though "North gate" begins the same way. Two buttons with the same label still count as
    // several fits, which is why the message shows their numbers.
    const std::vector<Labelled>& fits = exact.empty() ? starting : exact;
    if (fits.size() == 1) {
        id = static_cast<uint32_t>(fits[0].id);
        return true;
    }
    std::string quoted = "\"" + label + "\"";
    if (fits.empty()) {
        error = "no button on this page is labelled " + quoted + ": " +
                (buttons.empty() ? std::string("the page has no labelled buttons")
                                 : "its labels are " + listed(buttons));
    } else {
        error = quoted + " fits more than one label on this page: " + listed(fits) +
                " (write more of the label, or the button's number)";
    }
    return false;
}

} // namespace bookc
