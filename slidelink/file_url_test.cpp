/*
 * Checks the URL conversions in both directions and the rules by which the office pipe's name is
 * chosen. The last test changes the process environment and creates a real socket file at the
 * per-user path, so its steps depend on their order and it clears up both.
 */
#include "slidelink/file_url.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "slidelink/office_pipe.h"

namespace quivan::slidelink {
namespace {

TEST(FileUrl, PathBytesOutsideTheSafeSetAreEscaped) {
    EXPECT_EQ(FileUrlFromPath("/tmp/ppt_pictures/0.jpg"), "file:///tmp/ppt_pictures/0.jpg");
    // The letter U+00FC is the two bytes C3 BC, and each is escaped on its own.
    EXPECT_EQ(FileUrlFromPath("/opt/My Host/\xC3\xBC#%?.jpg"),
              "file:///opt/My%20Host/%C3%BC%23%25%3F.jpg");
}

TEST(FileUrl, NameIsTheLastSegmentDecodedAsUtf8) {
    struct Case {
        std::u16string url;
        std::u16string name;
    };
    // The four escapes F0 9F 98 80 have to be decoded together to give one character. In "%2." the
    // second digit is a dot, so the percent sign is kept as text.
    for (const Case& c : {
             Case{u"file:///home/me/a.pptx", u"a.pptx"},
             Case{u"file:///home/me/%C3%9Cbersicht%20Q3.odp", u"\u00DCbersicht Q3.odp"},
             Case{u"file:///x/%F0%9F%98%80.odp", u"\U0001F600.odp"},
             Case{u"file:///x/100%zz%2.odp", u"100%zz%2.odp"},  // not escapes: kept
             Case{u"file:///x/\u4E2D.odp", u"\u4E2D.odp"},
             Case{u"file:///x/", u""},
             Case{u"vnd.sun.star.pkg://x/deck.odp?ro#top", u"deck.odp"},
         }) {
        EXPECT_EQ(FileNameFromUrl(c.url), c.name);
    }
}

TEST(OfficePipe, OnlyNamesThatCannotAlterTheConnectStringAreAccepted) {
    for (const char* good : {"quivan_slidelink_1000", "a", "x.y-z"}) {
        EXPECT_TRUE(IsValidOfficePipeName(good)) << good;
    }
    // A comma or semicolon would start a new parameter or section in the connect string.
    for (const char* bad : {"", "a,host=evil", "a;urp", "a b", "../x", "\xC3\xBC"}) {
        EXPECT_FALSE(IsValidOfficePipeName(bad)) << bad;
    }
    // Made of an accepted letter, this name is refused for its length alone.
    EXPECT_FALSE(IsValidOfficePipeName(std::string(65, 'a')));
}

TEST(OfficePipe, TheInstalledNameServesUnlessThePerUserPipeOrTheVariableNamesAnother) {
    const std::string per_user = "quivan_slidelink_" + std::to_string(::getuid());
    const std::string socket_path = OfficePipeSocketPath(per_user);
    // A socket file already at this path would change the expected names and make the bind below
    // fail.
    if (std::filesystem::exists(socket_path))
        GTEST_SKIP() << "an office of this user listens on " << per_user;
    // A value inherited from the environment would otherwise decide the first expectation.
    unsetenv(kOfficePipeVariable);
    EXPECT_EQ(OfficePipeName(), "quivan_slidelink");
    // An invalid value is expected to be passed over, not used or reported as an error.
    setenv(kOfficePipeVariable, "a,host=evil", 1);
    EXPECT_EQ(OfficePipeName(), "quivan_slidelink");
    setenv(kOfficePipeVariable, "second_office", 1);
    EXPECT_EQ(OfficePipeName(), "second_office");
    unsetenv(kOfficePipeVariable);

    // An office started with the per-user name, as before the setting existed.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file. No listen call follows, so the per-user name has to be
    // chosen without a connection being accepted.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(OfficePipeName(), per_user);
    ::close(listener);
    ::unlink(socket_path.c_str());
    // Closing a socket leaves its file behind; it takes the unlink to bring the installed name
    // back.
    EXPECT_EQ(OfficePipeName(), "quivan_slidelink");
}

}  // namespace
}  // namespace quivan::slidelink
