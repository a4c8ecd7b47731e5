// AboutBoxPort: the modal about box: a version line and four link lines. A clicked link is
// handed back to core, which decides what is opened.
#pragma once

#include <functional>
#include <string>

namespace quivan {

// Link lines of the about box, by their control ids.
constexpr int kAboutMailLink = 1033;
constexpr int kAboutSiteLink = 1035;
constexpr int kAboutTwitterLink = 1036;
constexpr int kAboutWeiboLink = 1037;

struct AboutBoxContent {
    std::u16string caption;
    std::u16string version_line;
    // Each line: a label, a blank and a link whose visible text and target are given.
    std::u16string site_label, site_address;
    std::u16string mail_label, mail_address;
    std::u16string weibo_label, weibo_address;
    std::u16string twitter_address;  // shown as "Twitter: <link>"
};

class AboutBoxPort {
public:
    virtual ~AboutBoxPort() = default;
    // UI thread; returns when the box is closed. on_link gets the control id and the target
    // of every clicked link.
    virtual void ShowAbout(
        const AboutBoxContent& content,
        const std::function<void(int id, const std::u16string& target)>& on_link) = 0;
};

}  // namespace quivan
