// `bookc play` by label: a whole label, a unique start of one (case aside), a start that
// fits two labels, and a label the page does not have.

#include <gtest/gtest.h>

#include <string>

#include "bookc_run.h"

namespace {

#ifndef _WIN32

struct LabelCase {
    const char* name;
    const char* choices; // as written on the command line
    int status;
    const char* expected; // a line of the output
};

TEST(PlayByLabel, ALabelOrAUniqueStartChoosesItsButton) {
    const LabelCase cases[] = {
        {"a whole label", "'Go down'", 0, "\n> Go down\n\npage 8\nHeading \"The cellar\"\n"},
        {"a unique start, case aside", "'look'", 0, "\n> look\n\npage 3\nHeading \"Restart\"\n"},
        {"a label exactly, though it also starts another", "'Go up'", 0,
         "\n> Go up\n\npage 9\nHeading \"The attic\"\n"},
        {"labels page after page", "'Go d' 'go u'", 0,
         "\n> go u\n\npage 2\nHeading \"The stair\"\n"},
        {"an identifier still", "5001", 0, "\n> 5001\n\npage 9\n"},
        {"a start that fits two labels", "Go", 1,
         "bookc: Go: \"Go\" fits more than one label on this page: \"Go down\" (5000), \"Go "
         "up\" (5001) (write more of the label, or the button's number)\n"},
        {"a label the page does not have", "'Jump'", 1,
         "bookc: Jump: no button on this page is labelled \"Jump\": its labels are \"Go "
         "down\" (5000), \"Go up\" (5001), \"Look around\" (5002)\n"},
        {"a label of the page before", "'Go down' 'Look'", 1,
         "bookc: Look: no button on this page is labelled \"Look\": its labels are \"Go up\" "
         "(5000)\n"},
    };
    for (const LabelCase& c : cases) {
        bookc_test::RunResult r =
            bookc_test::run(std::string("play tests/books/labels.book ") + c.choices);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << "\n" << r.output;
    }
}

#endif

} // namespace
