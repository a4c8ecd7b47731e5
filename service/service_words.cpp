/*
 * Maps the first argument to a ServiceWord, with kRun for no argument or an unknown word.
 */
#include "service/service_words.h"

#include <algorithm>

namespace quivan::service {

namespace {

bool SameIgnoringCase(const std::string& text, const char* word) {
    const std::string lower(word);
    // Sizes are compared first because std::equal reads as many characters from lower as text has.
    // Only A to Z are folded, independent of the locale.
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

}  // namespace

ServiceWord ParseServiceWord(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return ServiceWord::kRun;
    if (SameIgnoringCase(arguments[0], "install"))
        return ServiceWord::kInstall;
    if (SameIgnoringCase(arguments[0], "uninstall"))
        return ServiceWord::kUninstall;
    return ServiceWord::kRun;
}

}  // namespace quivan::service
