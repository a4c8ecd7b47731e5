// The quivan-phone commands that run on a feature connection:
//   files ls PATH | get PATH OUT | rm PATH | mv FROM TO
//   paste TEXT...
// words are the arguments after "files" or "paste". Paths are sent as given ("\" lists the
// host's drives). The exit code: 0 done, 1 failed, 2 wrong arguments.
#pragma once

#include <string>
#include <vector>

#include "tools/phone/phone_client.h"

namespace quivan::phone {

int RunFilesCommand(PhoneClient& phone, const std::vector<std::string>& words);
int RunPasteCommand(PhoneClient& phone, const std::vector<std::string>& words);

}  // namespace quivan::phone
