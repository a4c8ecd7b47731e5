// Build step: converts a UTF-8 language source into the host's .lg file after checking it.
// Usage: quivan_lang_tool SOURCE.txt OUTPUT.lg
// On any fault it prints one line per fault, writes nothing and exits with 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "lang/language_source.h"

// Reads, converts and checks everything in memory before touching the output. A wrong argument
// count exits with 2, apart from the 1 used for faults.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUTPUT.lg\n", argv[0]);
        return 2;
    }
    const std::filesystem::path source_path = argv[1];
    const std::filesystem::path output_path = argv[2];
    // Binary mode hands the bytes to the converter without newline translation.
    std::ifstream source_file(source_path, std::ios::binary);
    if (!source_file) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::string source((std::istreambuf_iterator<char>(source_file)),
                       std::istreambuf_iterator<char>());

    std::vector<std::string> errors;
    std::u16string content = quivan::ConvertLanguageSource(source, errors);
    // Runs even after conversion errors, so one run reports both kinds of fault.
    for (auto& error : quivan::CheckLanguageContent(content))
        errors.push_back(std::move(error));
    if (!errors.empty()) {
        for (const auto& error : errors)
            std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }

    std::error_code error;
    // The error is not looked at: if the folder is really missing, opening the temporary file
    // fails below.
    std::filesystem::create_directories(output_path.parent_path(), error);
    std::filesystem::path temporary = output_path;
    // "en.lg" is written as "en.lg.tmp" in the same folder, so the final rename stays within one
    // file system and an existing output is kept until then.
    temporary += ".tmp";
    {
        std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
        std::string bytes = quivan::EncodeLanguageFile(content);
        output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Also catches a failed open, since the stream is then already in a failed state.
        if (!output.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.string().c_str());
            return 1;
        }
    }
    // The stream was closed at the end of its block, which matters because Windows can refuse to
    // rename an open file.
    std::filesystem::rename(temporary, output_path, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", output_path.string().c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
