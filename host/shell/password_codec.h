// The 8-bit encoding the profile stores its password in: the C library's current locale
// (UTF-8 on a usual Linux desktop), converted character by character.
#pragma once

#include <optional>
#include <string>

namespace quivan {

class PasswordCodec {
public:
    virtual ~PasswordCodec() = default;
    // Nothing when a character has no encoding.
    virtual std::optional<std::string> Encode(const std::u16string& text) const = 0;
    // Undecodable bytes become U+FFFD.
    virtual std::u16string Decode(const std::string& bytes) const = 0;
};

class LocalePasswordCodec : public PasswordCodec {
public:
    std::optional<std::string> Encode(const std::u16string& text) const override;
    std::u16string Decode(const std::string& bytes) const override;
};

}  // namespace quivan
