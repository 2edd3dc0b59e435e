#pragma once
// A content folder of a test's own, written file by file, for content that must be broken or
// built in bulk. The engine reads it for the whole test.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestSupport.hpp"

namespace contenttest {

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class ScratchContentTest : public testsupport::EngineTest {
protected:
    ScratchContentTest() { options.contentDir = content.path().string(); }

    // Writes a file at a path relative to the content folder.
    void Write(const std::string& relative, const std::string& text) { WriteFile(root() / relative, text); }
    const std::filesystem::path& root() const { return content.path(); }

    testsupport::TempDir content;
    // Outside the content folder: what links from inside must not reach.
    testsupport::TempDir outside;
};

}  // namespace contenttest
