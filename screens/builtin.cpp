// The pages the reader composes itself: the three opening screens, help, about, the sound
// settings and the hints page. Each appends its items to an empty display list in a fixed
// order and does nothing else; navigation does the rest (timer, targets, buttons).

#include <cstdio>

#include "shell/reader.h"

namespace qm {

namespace {

#ifndef QM_VERSION
#error "QM_VERSION (the program's version, e.g. \"1.0.0\") comes from the build"
#endif
// The version line of the book information and about screens.
constexpr const char* kVersion = "v" QM_VERSION;
constexpr int16_t kLeft = 0;
constexpr int16_t kCentre = 1;
constexpr int32_t kCheckBoxChars = 14; // the Sound check box is this many characters wide
constexpr int32_t kCheckBoxExtra = 4;  // and this much taller than the line
constexpr int32_t kVersionLineSize = 80;

// A header field the book left out adds nothing.
void addField(Reader& r, const char* text) {
    if (text != nullptr) {
        addText(r, text);
    }
}

void lineBreaks(Reader& r, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        addLineBreak(r);
    }
}

// The product word, its third letter in bold; `rest` is what follows that letter.
void addProductWord(Reader& r, const char* rest) {
    addText(r, "Ta");
    addBoldOn(r);
    addText(r, "v");
    addBoldOff(r);
    addText(r, rest);
}

} // namespace

void composePresentsScreen(Reader& r) {
    addAlignment(r, kCentre);
    addParagraphBreak(r);
    addPicture(r, r.book.header.logoPicture, 0);
    addParagraphBreak(r);
    addAlignment(r, kCentre);
    addText(r, "Presents");
    addLineBreak(r);
    addAlignment(r, kLeft);
}

void composeTitleScreen(Reader& r) {
    addAlignment(r, kCentre);
    addPicture(r, r.book.header.titlePicture, 0);
    addLineBreak(r);
    addBoldOn(r);
    addField(r, r.book.header.title);
    addBoldOff(r);
    addLineBreak(r);
    addAlignment(r, kLeft);
}

void composeBookInfoScreen(Reader& r) {
    const BookHeader& h = r.book.header;
    addAlignment(r, kCentre);
    addBoldOn(r);
    addField(r, h.title);
    addLineBreak(r);
    addText(r, kVersion);
    addBoldOff(r);
    addLineBreak(r);
    addAlignment(r, kLeft);
    addText(r, " author: ");
    addField(r, h.author);
    addLineBreak(r);
    addText(r, " contact: ");
    addField(r, h.contact);
    addLineBreak(r);
    addText(r, " support: ");
    addField(r, h.support);
    addLineBreak(r);
    addText(r, "copyright: ");
    addField(r, h.copyrightHolder);
    addLineBreak(r);
    addField(r, h.description);
    addLineBreak(r);
}

void composeHelpScreen(Reader& r) {
    addText(r, "The buttons below the Horizontal line ");
    addText(r, "at the bottom of the screen have the ");
    addText(r, "following actions. ");
    lineBreaks(r, 2);
    addPictureResource(r, kIconHelp);
    addText(r, "Displays this screen");
    addLineBreak(r);
    addPictureResource(r, kIconRestart);
    addText(r, "Goes to the RESTART screen. ");
    lineBreaks(r, 2);
    addText(r, "The RESTART screen enables the ");
    addText(r, "reader to go back to an earlier ");
    addText(r, "page in the book. ");
    lineBreaks(r, 2);
    addPictureResource(r, kIconInfo);
    addText(r, "Goes to the Information Screen.");
    lineBreaks(r, 2);
    addPictureResource(r, kIconPrev);
    addText(r, "  Goes to the previous Screen.");
    addLineBreak(r);
    addPictureResource(r, kIconNext);
    addText(r, "  Goes to the next Screen.");
    addLineBreak(r);
    addPictureResource(r, kIconReturn);
    addText(r, "Goes to the current page in ");
    addText(r, "the book.");
    lineBreaks(r, 2);
    addText(r, "The above three buttons only appear if ");
    addText(r, "the function is available.");
    lineBreaks(r, 2);
    addText(r, "Further information can be found on ");
    addText(r, "the hints page selected from the menu.");
}

void composeAboutScreen(Reader& r) {
    const BookHeader& h = r.book.header;
    addAlignment(r, kCentre);
    addPicture(r, h.logoPicture, 0);
    addLineBreak(r);
    addBoldOn(r);
    addField(r, h.webSite);
    addLineBreak(r);
    addText(r, kVersion);
    addBoldOff(r);
    addLineBreak(r);
    addAlignment(r, kLeft);
    addLineBreak(r);
    addText(r, "For more information (FAQs) please visit our web site. ");
    addText(r, "If you have a query about \"");
    addField(r, h.title);
    addText(r, "\" email ");
    addField(r, h.support);
    addText(r, " giving the title and the following alphanumerical code");
    lineBreaks(r, 3);

    // One text: the program's version codes, the record marker and the system's version.
    int32_t major = 0;
    int32_t minor = 0;
    r.platform.osVersion(&major, &minor);
    char line[kVersionLineSize];
    std::snprintf(line, sizeof line, "A 2.8.15; B %u; C 3.48; O %d.%d; P 1.09",
                  static_cast<unsigned>(SAVED_STATE_MARKER), major, minor);
    addText(r, line);

    r.state.inStory = 0; // always a side trip
}

void composeSoundSettingsScreen(Reader& r) {
    lineBreaks(r, 3);
    addAlignment(r, kCentre);

    auto height = static_cast<int16_t>(r.layout.lineHeight + kCheckBoxExtra);
    r.layout.lineHeight += kCheckBoxExtra;
    auto width = static_cast<int16_t>(kCheckBoxChars * r.layout.averageCharWidth);
    Handle box = r.platform.createControl(ControlKind::CheckBox, IDC_SOUND, "Sound",
                                          provisionalPlace(r, width, height));
    if (box == 0) {
        r.platform.messageBox("Could not create button", "No Memory");
        r.platform.postClose();
        return;
    }
    r.platform.showControl(box, true); // unlike the other page controls, shown at once
    int16_t index = enterScreenControl(r, box, width, height, IDC_SOUND);
    if (index < 0) {
        r.platform.destroyControl(box); // no room in the page's table: nothing may leak
        return;
    }
    r.platform.setCheck(box, r.saved.bytes[kSavedSound] != 0);
    r.screens.soundCheckBox = index;

    lineBreaks(r, 6);
    addTextButton(r, "Ok", IDC_SOUND_OK);
    addLineBreak(r);

    // "Read to me" below them, as far below Ok as Ok is below Sound, so that the screen's
    // controls keep their places and each keeps a finger's room on a touch screen.
    lineBreaks(r, 5);
    r.screens.readToMeCheckBox = -1;
    Handle readBox = r.platform.createControl(ControlKind::CheckBox, IDC_READ_TO_ME, kReadToMeLabel,
                                              provisionalPlace(r, width, height));
    if (readBox != 0) {
        r.platform.showControl(readBox, true);
        int16_t readIndex = enterScreenControl(r, readBox, width, height);
        if (readIndex < 0) {
            r.platform.destroyControl(readBox);
        } else {
            r.platform.setCheck(readBox, r.speech.readToMe != 0);
            r.screens.readToMeCheckBox = readIndex;
        }
    }
    addLineBreak(r);
    if (r.speech.readToMe != 0 && !r.platform.speechAvailable()) {
        addLineBreak(r);
        addText(r, kNoSpeechNote);
        addLineBreak(r);
    }
    addAlignment(r, kLeft);
    r.state.soundScreenShown = 1;
}

void composeHintsPage(Reader& r) {
    addAlignment(r, kLeft);

    addText(r, "The idea of an ");
    addProductWord(r, "rel ");
    addText(r, " is that you decide how the story ends by the choices you make along the way."
               "  You can run the story as many times as you like to try out different "
               "scenarios.");
    addParagraphBreak(r);

    addText(r, "You interact with the ");
    addProductWord(r, "rel ");
    addText(r, "by using your stylus to select boxes on the screen containing a word (or "
               "words) or by pressing arrows in the icon bar at the bottom of the screen.  ");
    addText(r, "To understand what these arrows mean, tap the help icon '?' in the bottom left "
               "hand corner of your screen.");
    addParagraphBreak(r);

    addText(r, "You may also collect items during the story which you can check any time by "
               "selecting inventory from the menu or the 'i' on the icon bar.  The inventory "
               "page lists all your items and tells you their status where they have one.  If "
               "you select an item from the list you will see further details about the item "
               "and you may be able to make changes.  This can be an important way of finding "
               " clues to help you along, so remember to keep checking the inventory.");
    addParagraphBreak(r);

    addText(r, "Some ");
    addProductWord(r, "rels ");
    addText(r, "may contain a random element at some points.  This means that even when you "
               "make identical choices the story may not go exactly the same way each time - "
               "just to make it more exciting for you!");
    addParagraphBreak(r);

    addText(r, "If you get totally stuck, you can always e-mail us at  ");
    addField(r, r.book.header.support);
    addParagraphBreak(r);
}

} // namespace qm
