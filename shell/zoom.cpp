// The zoom of the whole window: as if the screen's resolution were multiplied by it, the
// fonts, the pictures, the icon bar and the window's size follow, and the page is laid
// out again. The zoom is kept in the reader's settings file, never in the saved state.
//
// The settings file is a few lines of text:
//
//     [reader]
//     zoom=150
//
// Blank lines and lines starting with '#' or ';' are passed over; what the reader does
// not understand is ignored, and a file it cannot use starts it at zoom 100.

#include "shell/reader.h"

namespace qm {

namespace {

constexpr const char* kSection = "reader";
constexpr const char* kZoomKey = "zoom";
constexpr const char* kReadToMeKey = "readtome"; // 1: "Read to me" is on

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// [begin, end) without its leading and trailing blanks.
void trim(const char*& begin, const char*& end) {
    while (begin < end && isBlank(*begin)) {
        ++begin;
    }
    while (end > begin && isBlank(end[-1])) {
        --end;
    }
}

bool equals(const char* begin, const char* end, const char* word) {
    const char* p = begin;
    for (; p < end && *word != '\0'; ++p, ++word) {
        char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (c != *word) {
            return false;
        }
    }
    return p == end && *word == '\0';
}

// A whole number of at most four digits, or -1.
int32_t number(const char* begin, const char* end) {
    if (begin == end || end - begin > 4) {
        return -1;
    }
    int32_t value = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') {
            return -1;
        }
        value = value * 10 + (*p - '0');
    }
    return value;
}

int32_t appendText(char* out, int32_t at, const char* text) {
    while (*text != '\0' && at < kSettingsSize - 1) {
        out[at++] = *text++;
    }
    out[at] = '\0';
    return at;
}

int32_t clampZoom(int32_t zoom) {
    return zoom < kZoomMinimum ? kZoomMinimum : zoom > kZoomMaximum ? kZoomMaximum : zoom;
}

} // namespace

namespace {

// The whole number that `key=` gives under [reader] (the last such line), or -1 for none
// or for a value that is not a number of at most four digits.
int32_t settingsNumber(const char* text, int32_t length, const char* key) {
    if (text == nullptr || length <= 0) {
        return -1;
    }
    int32_t found = -1;
    bool inSection = false;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n') {
            ++lineEnd;
        }
        const char* next = lineEnd < end ? lineEnd + 1 : end;
        const char* b = line;
        const char* e = lineEnd;
        trim(b, e);
        if (b < e && *b == '[') {
            inSection = e - b >= 2 && e[-1] == ']' && [&] {
                const char* nb = b + 1;
                const char* ne = e - 1;
                trim(nb, ne);
                return equals(nb, ne, kSection);
            }();
        } else if (inSection && b < e && *b != '#' && *b != ';') {
            const char* eq = b;
            while (eq < e && *eq != '=') {
                ++eq;
            }
            const char* kb = b;
            const char* ke = eq;
            trim(kb, ke);
            if (eq < e && equals(kb, ke, key)) {
                const char* vb = eq + 1;
                const char* ve = e;
                trim(vb, ve);
                int32_t value = number(vb, ve);
                found = value;
            }
        }
        line = next;
    }
    return found;
}

} // namespace

int32_t parseSettingsZoom(const char* text, int32_t length) {
    int32_t value = settingsNumber(text, length, kZoomKey);
    return value >= kZoomMinimum && value <= kZoomMaximum ? value : kZoomDefault;
}

bool parseSettingsReadToMe(const char* text, int32_t length) {
    return settingsNumber(text, length, kReadToMeKey) == 1;
}

int32_t formatSettings(int32_t zoom, char* out) {
    return formatReaderSettings(zoom, false, out);
}

int32_t formatReaderSettings(int32_t zoom, bool readToMe, char* out) {
    zoom = clampZoom(zoom);
    char digits[8] = {};
    int32_t n = 0;
    char reversed[8] = {};
    do {
        reversed[n++] = static_cast<char>('0' + zoom % 10);
        zoom /= 10;
    } while (zoom > 0 && n < 7);
    for (int32_t i = 0; i < n; ++i) {
        digits[i] = reversed[n - 1 - i];
    }
    int32_t at = appendText(out, 0, "# The reader's own settings, apart from the saved place.\n");
    at = appendText(out, at, "[reader]\n");
    at = appendText(out, at, "zoom=");
    at = appendText(out, at, digits);
    at = appendText(out, at, "\n");
    if (readToMe) {
        at = appendText(out, at, "readtome=1\n");
    }
    return at;
}

void saveSettings(Reader& r) {
    char text[kSettingsSize] = {};
    int32_t length = formatReaderSettings(r.window.zoom, r.speech.readToMe != 0, text);
    r.platform.writeSettings(text, length);
}

int32_t zoomStep(int32_t zoom, bool up) {
    zoom = clampZoom(zoom);
    // Steps fall on whole tens; a zoom between them goes to the next one.
    int32_t stepped = up ? (zoom / kZoomStep + 1) * kZoomStep
                         : (zoom + kZoomStep - 1) / kZoomStep * kZoomStep - kZoomStep;
    return clampZoom(stepped);
}

void loadZoom(Reader& r) {
    char text[kSettingsSize] = {};
    int32_t length = r.platform.readSettings(text, kSettingsSize);
    r.window.zoom = parseSettingsZoom(text, length);
    r.speech.readToMe = parseSettingsReadToMe(text, length) ? 1 : 0;
}

int32_t effectiveDpi(Reader& r) {
    return r.window.screenDpi * r.window.zoom / 100;
}

int32_t pictureScale(const Reader& r) {
    return r.window.screenDpi * r.window.zoom / kBaseDpi;
}

Size scaledPictureSize(const Reader& r, Size size) {
    int32_t scale = pictureScale(r);
    if (scale == 100) {
        return size;
    }
    return Size{scaledPictureLength(size.width, scale), scaledPictureLength(size.height, scale)};
}

void setZoom(Reader& r, int32_t zoom) {
    zoom = clampZoom(zoom);
    if (zoom == r.window.zoom) {
        return;
    }
    r.window.zoom = zoom;
    saveSettings(r);
    Size base = r.window.baseFrame;
    r.platform.resizeMainWindow(Size{base.width * zoom / 100, base.height * zoom / 100});
    applyScale(r);
}

void setScreenDpi(Reader& r, int32_t dpi) {
    if (dpi <= 0 || dpi == r.window.screenDpi) {
        return;
    }
    r.window.screenDpi = dpi;
    applyScale(r);
}

void applyScale(Reader& r) {
    makePageFonts(r);
    r.window.iconBarHeight = ICON_BAR_HEIGHT * pictureScale(r) / 100;
    r.platform.setImageScale(pictureScale(r));
    Rect client = r.platform.clientRect();
    r.window.clientRect = client;
    r.onSize(client.right - client.left, client.bottom - client.top); // the icon bar's height
    // The page stays as it is built (what was typed, the opening sequence's step); it is
    // laid out again from its top, its buttons at their new sizes.
    takeDefaultFontMetrics(r);
    remeasurePageControls(r);
    ScrollInfo top{};
    r.platform.setScrollInfo(top, kScrollPos | kScrollDisableNoScroll, true);
    r.scroll.pageOrigin = 0;
    r.scroll.lastContentHeight = -1; // the scroll range is set anew for the new height
    r.platform.invalidate();
    r.platform.update();
}

} // namespace qm
