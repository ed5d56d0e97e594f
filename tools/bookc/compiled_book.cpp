// A compiled book: its look-up of a paragraph's source, and the tables the core reads.

#include "tools/bookc/compiler.h"

namespace bookc {

// Turns the strings and vectors that a CompiledBook owns into the plain pointer tables the reader
// core reads, and finds a paragraph's source by its number. link fills `book` with pointers into
// the owned data, so it has to run again after that data changes; replaceWith takes over another
// book's data and then links by itself. sourceOf returns the first paragraph with the number, or
// null, and its pointer holds until sourceParagraphs changes.
const SourceParagraph* CompiledBook::sourceOf(int16_t p) const {
    for (const SourceParagraph& s : sourceParagraphs) {
        if (s.number == p) {
            return &s;
        }
    }
    return nullptr;
}

void CompiledBook::link() {
    segments_.clear();
    for (size_t s = 0; s < dictionaries.size(); ++s) {
        qm::Segment seg{};
        // Each dictionary needs a word stream at the same index. An empty stream is given as null
        // with a count of 0.
        seg.words = wordStreams[s].empty() ? nullptr : wordStreams[s].data();
        seg.wordCount = static_cast<int32_t>(wordStreams[s].size());
        seg.dictionary = dictionaries[s].c_str();
        seg.dictionarySize = static_cast<int32_t>(dictionaries[s].size());
        segments_.push_back(seg);
    }
    // Gives paragraphs.data() an entry to point at in a book without paragraphs. The entry goes
    // into the owned vector, so a second link finds it there and adds no more.
    if (paragraphs.empty()) {
        paragraphs.push_back(qm::ParagraphEntry{-1, 0, 0});
    }

    // Makes one description for each picture: missing ones become empty and then null, which the
    // checker looks for, and surplus ones are dropped.
    pictureDescriptions.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string& text = pictureDescriptions[i];
        pictures[i].description = text.empty() ? nullptr : text.c_str();
    }

    soundPointers_.clear();
    for (const std::string& s : sounds) {
        soundPointers_.push_back(s.c_str());
    }
    stateNamePointers_.clear();
    itemDefinitions_.clear();
    for (const ItemSource& item : items) {
        std::vector<const char*> names;
        for (const std::string& n : item.stateNames) {
            names.push_back(n.c_str());
        }
        stateNamePointers_.push_back(std::move(names));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemSource& item = items[i];
        qm::ItemDefinition d{};
        d.name = item.name.c_str();
        d.paragraphIndex = item.paragraphIndex;
        d.stateCount = item.stateCount;
        d.stateNames = stateNamePointers_[i].empty() ? nullptr : stateNamePointers_[i].data();
        itemDefinitions_.push_back(d);
    }
    restartDefinitions_.clear();
    for (const RestartSource& rp : restartPoints) {
        restartDefinitions_.push_back(
            qm::RestartPointDefinition{rp.title.c_str(), rp.paragraphIndex});
    }

    // The tables' addresses are taken now that they are full, because a vector that grows may move
    // its contents. The counts are 16-bit, so a table must stay within 32767 rows.
    book = qm::Book{};
    book.text.segments = segments_.empty() ? nullptr : segments_.data();
    book.text.segmentCount = static_cast<int16_t>(segments_.size());
    book.text.paragraphs = paragraphs.data();
    book.text.paragraphCount = paragraphCount();
    // Filled by position, so this order must follow the fields of BookHeader.
    book.header =
        qm::BookHeader{title.c_str(),   copyrightHolder.c_str(), language.c_str(), author.c_str(),
                       logoPicture,     description.c_str(),     titlePicture,     webSite.c_str(),
                       contact.c_str(), support.c_str()};
    book.pictures = pictures.empty() ? nullptr : pictures.data();
    book.pictureCount = static_cast<int16_t>(pictures.size());
    book.sounds = soundPointers_.empty() ? nullptr : soundPointers_.data();
    book.soundCount = static_cast<int16_t>(soundPointers_.size());
    book.items = itemDefinitions_.empty() ? nullptr : itemDefinitions_.data();
    book.itemCount = static_cast<int16_t>(itemDefinitions_.size());
    book.restartPoints = restartDefinitions_.empty() ? nullptr : restartDefinitions_.data();
    book.restartPointCount = static_cast<int16_t>(restartDefinitions_.size());
}

// Works field by field: a field added to the class has to be added here too, or it keeps the old
// book's value. The pointer tables are left out because link rebuilds them.
void CompiledBook::replaceWith(CompiledBook& other) {
    path = std::move(other.path);
    title = std::move(other.title);
    copyrightHolder = std::move(other.copyrightHolder);
    language = std::move(other.language);
    author = std::move(other.author);
    logoPicture = other.logoPicture;
    description = std::move(other.description);
    titlePicture = other.titlePicture;
    webSite = std::move(other.webSite);
    contact = std::move(other.contact);
    support = std::move(other.support);
    dictionaries = std::move(other.dictionaries);
    wordStreams = std::move(other.wordStreams);
    paragraphs = std::move(other.paragraphs);
    sourceParagraphs = std::move(other.sourceParagraphs);
    pictures = std::move(other.pictures);
    pictureDescriptions = std::move(other.pictureDescriptions);
    sounds = std::move(other.sounds);
    items = std::move(other.items);
    restartPoints = std::move(other.restartPoints);
    pictureLines = std::move(other.pictureLines);
    soundLines = std::move(other.soundLines);
    itemLines = std::move(other.itemLines);
    restartLines = std::move(other.restartLines);
    logoLine = other.logoLine;
    titlePictureLine = other.titlePictureLine;
    pictureMarkedUnused = std::move(other.pictureMarkedUnused);
    soundMarkedUnused = std::move(other.soundMarkedUnused);
    complete = other.complete;
    faultyParagraphs = std::move(other.faultyParagraphs);
    faultyLines = std::move(other.faultyLines);
    // Has to follow the moves. A short string's characters can land at a new address when it is
    // moved, so the other book's pointers could not simply be taken over.
    link();
    // The other book's pointers led to data that has been moved away, so they are cleared; it
    // needs new contents and a link of its own before it is read again.
    other.book = qm::Book{};
}

} // namespace bookc
