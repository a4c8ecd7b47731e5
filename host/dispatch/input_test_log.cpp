/*
 * Turns the fake port's recorded events into short lines of text, so that tests can compare whole
 * input sequences as lists of strings. The single-event rendering does the work; the list version
 * applies it in order, and TakeLog applies that to the fake's log before emptying it.
 */
#include "host/dispatch/input_test_log.h"

#include <cstdio>

namespace quivan {
namespace {

// Names follow the table's order, whatever order the flags were combined in. A flag missing from
// the table leaves no trace in the text.
std::string MouseFlagNames(uint32_t flags) {
    static const struct {
        uint32_t flag;
        const char* name;
    } kNames[] = {{kMouseMove, "MOVE"},    {kMouseLeftDown, "LD"}, {kMouseLeftUp, "LU"},
                  {kMouseRightDown, "RD"}, {kMouseRightUp, "RU"},  {kMouseMiddleDown, "MD"},
                  {kMouseMiddleUp, "MU"},  {kMouseWheel, "WHEEL"}, {kMouseAbsolute, "ABS"}};
    std::string text;
    for (const auto& entry : kNames) {
        if (flags & entry.flag) {
            if (!text.empty())
                text += "|";
            text += entry.name;
        }
    }
    return text.empty() ? "0" : text;
}

}  // namespace

std::string Describe(const FakeInputEvent& event) {
    char text[96];
    switch (event.kind) {
        case FakeInputEvent::Kind::kMouse:
            std::snprintf(text, sizeof text, "mouse %s %d,%d %d",
                          MouseFlagNames(event.mouse.flags).c_str(), event.mouse.dx, event.mouse.dy,
                          event.mouse.mouse_data);
            return text;
        case FakeInputEvent::Kind::kKey: {
            const uint32_t flags = event.key.flags;
            // This flag decides which field identifies the key: the scan code, or otherwise the
            // virtual key. Both print as hex without leading zeros, so 0x06 reads "key 6 sc".
            if (flags & kKeyScanCode) {
                std::snprintf(text, sizeof text, "key %X sc%s%s", event.key.scan_code,
                              flags & kKeyExtended ? " ext" : "", flags & kKeyUp ? " up" : "");
            } else {
                std::snprintf(text, sizeof text, "vk %X%s", event.key.virtual_key,
                              flags & kKeyUp ? " up" : "");
            }
            return text;
        }
        case FakeInputEvent::Kind::kMoveWindow:
            std::snprintf(text, sizeof text, "move window %d,%d", event.dx, event.dy);
            return text;
        case FakeInputEvent::Kind::kWait:
            std::snprintf(text, sizeof text, "wait %lld",
                          static_cast<long long>(event.wait.count()));
            return text;
    }
    // Reached only if the kind matches none of the cases above.
    return "?";
}

std::vector<std::string> Describe(const std::vector<FakeInputEvent>& events) {
    std::vector<std::string> lines;
    for (const auto& event : events)
        lines.push_back(Describe(event));
    return lines;
}

std::vector<std::string> TakeLog(FakeInput& input) {
    // Rendered before the clear, which would otherwise leave nothing to return.
    auto lines = Describe(input.Events());
    input.Clear();
    return lines;
}

}  // namespace quivan
