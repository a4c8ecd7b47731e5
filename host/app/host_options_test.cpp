/*
 * Checks the package server's first port and that a given port base is parsed.
 */
#include "host/app/host_options.h"

#include <gtest/gtest.h>

namespace quivan {
namespace {

TEST(HostOptions, ThePackageServerStartsAt8451OnlyForTheDefaultPortBase) {
    // 65532 + 3 lands exactly on 65535; 65534 would pass it and is capped.
    struct Case {
        uint16_t port_base;
        uint16_t first_port;
    } cases[] = {{28451, 8451}, {39000, 39003}, {1, 4}, {65532, 65535}, {65534, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port_base);
        EXPECT_EQ(PackageServerFirstPort(c.port_base), c.first_port);
    }
    EXPECT_EQ(ParseHostOptions({"--port-base", "39000"}).options.port_base, 39000);
}

}  // namespace
}  // namespace quivan
