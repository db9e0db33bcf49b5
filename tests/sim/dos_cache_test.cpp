// The simulated DOS's write-behind cache: what a commit has put on the disk outlasts a power cut; what was
// written after it, closed or not, renamed or not, keeps its length and loses its bytes.

#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>

#include "sim/dos/file_system.h"

namespace {

using sim::FileSystem;
namespace fs = std::filesystem;

class DosCache : public testing::Test {
protected:
    DosCache() {
        fs::create_directories(folder);
        files.drives['C'] = folder;
    }
    ~DosCache() override { fs::remove_all(folder); }

    std::string contents(const std::string& name) const {
        std::ifstream file(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    void write(uint16_t handle, const std::string& text) { files.write(handle, {text.begin(), text.end()}); }

    const fs::path folder = fs::temp_directory_path() / ("dos_cache_" + std::to_string(getpid()));
    FileSystem files;
};

TEST_F(DosCache, ACutKeepsWhatWasCommittedAndTheLengthOfTheRest) {
    const std::string stale(4, static_cast<char>(FileSystem::stale_byte));
    const uint16_t committed = files.create("C:\\KEPT");
    write(committed, "whole");
    files.commit(committed);
    write(committed, "more");
    files.close(committed);
    const uint16_t renamed = files.create_unique("C:\\", 0x10, FileSystem::hidden | FileSystem::system).first;
    write(renamed, "journal");
    files.close(renamed);
    files.rename("C:\\00000010", "C:\\00000010.JNL");
    const uint16_t gone = files.create("C:\\GONE");
    write(gone, "scratch");
    files.remove("C:\\GONE");
    const uint16_t emptied = files.create("C:\\EMPTIED");
    write(emptied, "old");
    files.close(emptied);
    files.close(files.create("C:\\EMPTIED"));
    ASSERT_TRUE(files.has_unsaved_data());

    files.lose_unsaved_data();
    EXPECT_FALSE(files.has_unsaved_data());
    EXPECT_EQ(contents("KEPT"), "whole" + stale);
    EXPECT_EQ(contents("00000010.JNL"), stale + stale.substr(0, 3));
    EXPECT_FALSE(fs::exists(folder / "GONE"));
    EXPECT_EQ(contents("EMPTIED"), "");
}

}  // namespace
