// AboutBoxPort as a Qt dialog: the version line and the four link lines.
#pragma once

#include "platform/about_box.h"

namespace quivan {

class QtAboutBox : public AboutBoxPort {
public:
    void ShowAbout(
        const AboutBoxContent& content,
        const std::function<void(int id, const std::u16string& target)>& on_link) override;
};

}  // namespace quivan
