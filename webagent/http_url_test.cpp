#include "webagent/http_url.h"

#include <gtest/gtest.h>

namespace quivan::webagent {
namespace {

TEST(HttpUrl, CracksTheParts) {
    auto url = CrackHttpUrl("HTTP://me:secret@update.example.org:8080/dir/updin?v=2#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, "update.example.org");
    EXPECT_EQ(url->port, 8080);
    EXPECT_EQ(url->path, "/dir/updin?v=2");
    EXPECT_EQ(url->user, "me");
    EXPECT_EQ(url->password, "secret");

    auto plain = CrackHttpUrl("http://127.0.0.1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->host, "127.0.0.1");
    EXPECT_EQ(plain->port, 80);
    EXPECT_EQ(plain->path, "/");
    // Ports above 9999 are kept whole.
    EXPECT_EQ(CrackHttpUrl("http://h:65535/")->port, 65535);
    EXPECT_EQ(CrackHttpUrl("http://h:/x")->port, 80);
    EXPECT_EQ(CrackHttpUrl("http://h?q")->path, "/?q");
}

TEST(HttpUrl, EscapesWhatCannotStandInARequestLine) {
    auto url = CrackHttpUrl("http://h/a b\r\nX-Injected: 1\x7f\xc3\xa9");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path, "/a%20b%0D%0AX-Injected:%201%7F%C3%A9");
}

TEST(HttpUrl, RefusesWhatItCannotUse) {
    const char* refused[] = {
        "https://h/updin",  "ftp://h/",         "h/updin",         "http://",
        "http:///path",     "http://h:0/",      "http://h:65536/", "http://h:12a/",
        "http://h:123456/", "http://bad host/", "http://h\r\n/",   "http://a:b:c/",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(CrackHttpUrl(url)) << url;
    }
    EXPECT_TRUE(CrackHttpUrl("http://" + std::string(255, 'h') + "/"));
    EXPECT_FALSE(CrackHttpUrl("http://" + std::string(256, 'h') + "/"));
    EXPECT_TRUE(CrackHttpUrl("http://h/" + std::string(2046, 'p')));
    EXPECT_FALSE(CrackHttpUrl("http://h/" + std::string(2047, 'p')));
    EXPECT_FALSE(CrackHttpUrl("http://" + std::string(128, 'u') + "@h/"));
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    EXPECT_TRUE(IsWebAddress("http://www.example.com/download"));
    EXPECT_TRUE(IsWebAddress("HTTPS://www.example.com"));
    EXPECT_TRUE(IsWebAddress("https://user@host:8443/x"));
    const char* refused[] = {
        "file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\x.exe", "http://",
        "https:///x",         "httpx://h",           "http://h/ --flag",   "",
        "mailto:a@b"};
    for (const char* url : refused) {
        EXPECT_FALSE(IsWebAddress(url)) << url;
    }
}

}  // namespace
}  // namespace quivan::webagent
