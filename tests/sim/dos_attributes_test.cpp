// The simulated DOS's file attributes: set as a file is made and by 4301h, shown to a search only where it
// asks, kept by a rename and by the drive itself, and a read-only file refused to every write.

#include <gmock/gmock.h>
#include <unistd.h>

#include "sim/dos/dos_error.h"
#include "sim/dos/file_system.h"

namespace {

using sim::FileSystem;
namespace fs = std::filesystem;

class DosAttributes : public testing::Test {
protected:
    DosAttributes() {
        fs::create_directories(folder);
        files.drives['C'] = folder;
    }
    ~DosAttributes() override { fs::remove_all(folder); }

    // What DOS answers to a call, as its error or none.
    static std::optional<sim::DosError> error_of(const std::function<void()>& call) {
        try {
            call();
        } catch (sim::DosError error) {
            return error;
        }
        return {};
    }

    const fs::path folder = fs::temp_directory_path() / ("dos_attributes_" + std::to_string(getpid()));
    FileSystem files;
};

TEST_F(DosAttributes, AMarkedFileShowsOnlyToASearchThatAsksAndOutlastsTheBoard) {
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

TEST_F(DosAttributes, AReadOnlyFileIsReadButNeverWrittenNorDeleted) {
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

}  // namespace
