/*
 * Tests the request check on plain strings, without a server or socket: a table pairs requests
 * with the answer each must get, and a second test builds a target of the greatest accepted
 * length.
 */
#include "webagent/package_request.h"

#include <gtest/gtest.h>

#include <string>

namespace quivan::webagent {
namespace {

struct RequestCase {
    const char* name;
    std::string request;
    bool wanted;
};

TEST(PackageRequest, AnswersOnlyGetsForTheRootOrThePackage) {
    const std::string absolute_host = "http://192.168.1.20:8451";
    // The row with 258 letters has a 259-byte target, which passes the length check and is refused
    // for its path; the 299 slashes are refused for their length.
    const RequestCase cases[] = {
        {"root", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"package", "GET /QuivanPortable.apk HTTP/1.1\r\n\r\n", true},
        {"lower case", "GET /quivanportable.apk HTTP/1.1\r\n\r\n", true},
        {"upper-case extension", "GET /QuivanPortable.APK HTTP/1.1\r\n\r\n", true},
        {"absolute form", "GET " + absolute_host + "/QuivanPortable.apk HTTP/1.1\r\n\r\n", true},
        {"absolute root", "GET " + absolute_host + "/ HTTP/1.1\r\n\r\n", true},
        {"absolute, nothing after host", "GET " + absolute_host + " HTTP/1.1\r\n\r\n", false},
        {"absolute, shorter than a scheme", "GET //x HTTP/1.1\r\n\r\n", false},
        {"query string", "GET /QuivanPortable.apk?x=1 HTTP/1.1\r\n\r\n", false},
        {"other path", "GET /index.html HTTP/1.1\r\n\r\n", false},
        {"package in a folder", "GET /a/QuivanPortable.apk HTTP/1.1\r\n\r\n", false},
        {"head", "HEAD /QuivanPortable.apk HTTP/1.1\r\n\r\n", false},
        {"post", "POST / HTTP/1.1\r\n\r\n", false},
        {"method in lower case", "get / HTTP/1.1\r\n\r\n", false},
        {"no space after target", "GET /", false},
        {"GET at the very end", "xxGET", false},
        {"GET and a space only", "GET ", false},
        {"empty", "", false},
        // The first "GET" anywhere counts, as the server has always read it.
        {"GET inside a header", "HEAD /x HTTP/1.1\r\nX: GET / y\r\n\r\n", true},
        {"target of 259 bytes", "GET /" + std::string(258, 'a') + " HTTP/1.1\r\n\r\n", false},
        {"root padded to 300 bytes", "GET " + std::string(299, '/') + " HTTP/1.1\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        // The name tells which row failed, since one loop runs them all.
        EXPECT_EQ(IsPackageRequest(c.request), c.wanted) << c.name;
    }
}

TEST(PackageRequest, LongestAcceptedTargetIs259Bytes) {
    // An absolute-form target: scheme and host, padded so the whole target is 259 bytes.
    std::string host = "http://" + std::string(259 - 7 - kPackagePath.size(), 'h');
    // The package path has 19 bytes, so the host is padded with 259 - 7 - 19 = 233 letters: 7 +
    // 233 + 19 = 259.
    std::string target = host + std::string(kPackagePath);
    ASSERT_EQ(target.size(), 259u);
    // The limit of 260 is exclusive, so 259 bytes still pass.
    EXPECT_TRUE(IsPackageRequest("GET " + target + " HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(IsPackageRequest("GET h" + target + " HTTP/1.1\r\n\r\n"));
}

}  // namespace
}  // namespace quivan::webagent
