// Readable renderings of the fake input port's log for test expectations, such as
// "key 1E sc up", "vk AD", "mouse LD|ABS 0,0 0", "wait 40", "move window 5,-3".
#pragma once

#include <string>
#include <vector>

#include "platform/fake/fake_input.h"

namespace quivan {

std::string Describe(const FakeInputEvent& event);
std::vector<std::string> Describe(const std::vector<FakeInputEvent>& events);

// The fake's log rendered, then emptied.
std::vector<std::string> TakeLog(FakeInput& input);

}  // namespace quivan
