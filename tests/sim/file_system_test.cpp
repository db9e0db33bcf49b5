// The simulated DOS's files. Attributes: set as a file is made and by 4301h, shown to a search only where it
// asks, kept by a rename and by the drive itself, and a read-only file refused to every write. The
// write-behind cache: what a commit has put on the disk outlasts a power cut; what was written after it,
// closed or not, renamed or not, keeps its length and loses its bytes.

#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>

#include "sim/dos/dos_error.h"
#include "sim/dos/file_system.h"

namespace {

using sim::FileSystem;
namespace fs = std::filesystem;

// A file system on a folder of its own as drive C:, made for each test and removed after it.
class DosFiles : public testing::Test {
protected:
    DosFiles() {
        fs::create_directories(folder);
        files.drives['C'] = folder;
    }
    ~DosFiles() override { fs::remove_all(folder); }

    // What DOS answers to a call, as its error or none.
    static std::optional<sim::DosError> error_of(const std::function<void()>& call) {
        try {
            call();
        } catch (sim::DosError error) {
            return error;
        }
        return {};
    }

    std::string contents(const std::string& name) const {
        std::ifstream file(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    void write(uint16_t handle, const std::string& text) { files.write(handle, {text.begin(), text.end()}); }

    const fs::path folder = fs::temp_directory_path() / ("dos_files_" + std::to_string(getpid()));
    FileSystem files;
};

TEST_F(DosFiles, AMarkedFileShowsOnlyToASearchThatAsksAndOutlastsTheBoard) {
    constexpr uint8_t mark = FileSystem::hidden | FileSystem::system;
    files.close(files.create_unique("C:\\", 0x1234, mark).first);
    files.close(files.create("C:\\PLAIN"));
    EXPECT_EQ(files.attributes("C:\\00001234"), mark | FileSystem::archive);
    EXPECT_EQ(files.attributes("C:\\PLAIN"), FileSystem::archive);
    EXPECT_THAT(files.find("C:\\*"), testing::ElementsAre(testing::Pair("PLAIN", FileSystem::archive)));
    EXPECT_THAT(files.find("C:\\*", FileSystem::hidden),
                testing::ElementsAre(testing::Pair("PLAIN", FileSystem::archive)));
    EXPECT_THAT(files.find("C:\\*", mark),
                testing::ElementsAre(testing::Pair("00001234", mark | FileSystem::archive),
                                     testing::Pair("PLAIN", FileSystem::archive)));

    files.rename("C:\\00001234", "C:\\00001234.JNL");
    FileSystem next_board;
    next_board.drives['C'] = folder;
    EXPECT_EQ(next_board.attributes("C:\\00001234.JNL"), mark | FileSystem::archive);
    next_board.set_attributes("C:\\00001234.JNL", 0);
    EXPECT_THAT(next_board.find("C:\\*.JNL"),
                testing::ElementsAre(testing::Pair("00001234.JNL", FileSystem::archive)));
}

TEST_F(DosFiles, AReadOnlyFileIsReadButNeverWrittenNorDeleted) {
    files.close(files.create("C:\\KEPT.TXT", FileSystem::read_only));
    EXPECT_EQ(files.attributes("C:\\KEPT.TXT"), FileSystem::read_only | FileSystem::archive);
    EXPECT_EQ(error_of([&] { files.close(files.open("C:\\KEPT.TXT", 0)); }), std::nullopt);
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { files.open("C:\\KEPT.TXT", 1); }, [&] { files.open("C:\\KEPT.TXT", 2); },
             [&] { files.create("C:\\KEPT.TXT"); }, [&] { files.remove("C:\\KEPT.TXT"); }}) {
        EXPECT_EQ(error_of(write), sim::DosError::access_denied);
    }
    EXPECT_TRUE(fs::exists(folder / "KEPT.TXT"));
    files.set_attributes("C:\\KEPT.TXT", 0);
    files.remove("C:\\KEPT.TXT");
    EXPECT_FALSE(fs::exists(folder / "KEPT.TXT"));
}

TEST_F(DosFiles, ACutKeepsWhatWasCommittedAndTheLengthOfTheRest) {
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
