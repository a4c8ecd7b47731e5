// Language sources: the UTF-8 text files under lang/ that the build turns into the host's
// UTF-16LE .lg files, and the checks a file must pass to be looked up correctly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/language_keys.h"

namespace quivan {

// The .lg content of a UTF-8 source: each line ends in CR LF (the last one too), a UTF-8
// byte-order mark is dropped. Ill-formed UTF-8 is reported in errors.
std::u16string ConvertLanguageSource(std::string_view source, std::vector<std::string>& errors);

// Checks .lg content (without its byte-order mark) against the key list:
// - every line is empty, a "#" comment or KEY=text with a listed key, each key once;
// - no zero character (it would end the texts early);
// - every key is present, and its first occurrence anywhere in the content is the start of
//   its own line, so that no earlier text, comment or longer key captures the lookup; in
//   particular a key that begins a longer key stands before it;
// - every text is shorter than its key's capacity.
// Returns one message per fault, with its line number; empty when the content is sound.
std::vector<std::string> CheckLanguageContent(std::u16string_view content, const LanguageKey* keys,
                                              size_t key_count);
inline std::vector<std::string> CheckLanguageContent(std::u16string_view content) {
    return CheckLanguageContent(content, kLanguageKeys, kLanguageKeyCount);
}

// The bytes of a .lg file: the UTF-16LE byte-order mark FF FE, then the content.
std::string EncodeLanguageFile(std::u16string_view content);

}  // namespace quivan
