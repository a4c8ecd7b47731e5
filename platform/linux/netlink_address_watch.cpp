/*
 * Blocks a thread until the kernel reports an IPv4 address added or removed, or until another
 * thread cancels the wait. The constructor joins the kernel's address group, so changes queue up
 * in the socket from then on, even while nobody waits. WaitForChange polls that socket together
 * with an eventfd that Cancel writes.
 */
#include "platform/linux/netlink_address_watch.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quivan {

NetlinkAddressWatch::NetlinkAddressWatch() {
    socket_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (socket_ < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR;
    // A socket that cannot subscribe is dropped, so IsOpen turns false and WaitForChange returns
    // at once.
    if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(socket_);
        socket_ = -1;
    }
}

NetlinkAddressWatch::~NetlinkAddressWatch() {
    if (socket_ >= 0)
        close(socket_);
    if (wake_ >= 0)
        close(wake_);
}

bool NetlinkAddressWatch::WaitForChange() {
    if (!IsOpen())
        return false;
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        pollfd watched[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The eventfd is tested first and never read back, so a cancel outranks pending messages
        // and ends later waits too.
        if (watched[1].revents)
            return false;
        ssize_t length = recv(socket_, buffer, sizeof buffer, 0);
        if (length < 0) {
            if (errno == EINTR || errno == ENOBUFS)
                return true;  // lost messages: recheck
            return false;
        }
        // One datagram can carry several messages; if none of them is about an address, the loop
        // goes back to poll.
        auto remaining = static_cast<unsigned>(length);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, remaining);
             message = NLMSG_NEXT(message, remaining)) {
            if (message->nlmsg_type == RTM_NEWADDR || message->nlmsg_type == RTM_DELADDR) {
                return true;
            }
        }
    }
}

void NetlinkAddressWatch::Cancel() {
    if (wake_ < 0)
        return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
}

}  // namespace quivan
