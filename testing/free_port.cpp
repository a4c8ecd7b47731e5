/*
 * Draws random bases and tries to bind UDP N, TCP N and TCP N + 1, giving up with 0 after 200
 * draws.
 */
#include "testing/free_port.h"

#include <random>

#include "base/socket.h"

namespace quivan::testing {

namespace {

bool PortIsFree(Socket socket, uint16_t port) {
    return socket.IsOpen() && socket.Bind(0, port) == 0;
}

}  // namespace

uint16_t FindFreePortBase() {
    StartSocketLibrary();
    std::random_device random;
    // The upper end keeps port + 1 at 60001 at most, so the cast below cannot wrap.
    std::uniform_int_distribution<int> pick(20000, 60000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<uint16_t>(pick(random));
        if (PortIsFree(Socket::Udp(), port) && PortIsFree(Socket::Tcp(), port) &&
            PortIsFree(Socket::Tcp(), static_cast<uint16_t>(port + 1))) {
            return port;
        }
    }
    return 0;
}

}  // namespace quivan::testing
