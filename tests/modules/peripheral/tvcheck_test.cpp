/*
 * Runs tvcheck against a simulated video adapter whose TV output is looped back into its own
 * decoder. Tests disturb the adapter, its bus or the looped picture, run the program, and read the
 * verdict from the output, the exit code and log.txt. The loopback member refers to the adapter's
 * own settings, so a change to it alters the next capture.
 */
#include "sim/devices/video_adapter.h"
#include "tests/support/fixture.h"

namespace {

class Tvcheck : public ProgramTest {
protected:
    Tvcheck() : ProgramTest("tvcheck") {}

    // Carriage returns are dropped so that expectations can be written with plain newlines.
    std::string log() {
        std::string text = drive.read("log.txt");
        std::erase(text, '\r');
        return text;
    }

    sim::VideoAdapter& adapter = pc.get<sim::VideoAdapter>();
    sim::TvLoopback& loopback = adapter.loopback;
};

TEST_F(Tvcheck, PassesAGoodAdapterAndLogsItsMeasurements) {
    sample_package();
    EXPECT_THAT(run(), AllOf(Passes(), Prints("Test 6: PASSED")));
    EXPECT_THAT(
        log(),
        AllOf(HasSubstr("cap_stat 14 233 25 617\n"),
              HasSubstr("\nPASS, Yellow S-Video; pixels=7168, luma=7168, sat=7168, chroma=7168, c_high=0\n"
                        "luma_IRE_count 7168 / pixel_count = 7168\n"),
              HasSubstr("results: y = 162, cb = 44, cr = 142, x = 98, y = 11, w = 56, h = 159\n"),
              HasSubstr("\nMultiburst Results for Composite\n packet 1 = ")));
}

TEST_F(Tvcheck, ReachesTheDecoderOnEveryVariantThoughItStretchesTheClock) {
    adapter.bus.clock_stretch = 5;
    for (adapter.variant = 1; adapter.variant <= 4; ++adapter.variant) {
        EXPECT_THAT(run("/tests 6"), Passes()) << adapter.variant;
    }
}

TEST_F(Tvcheck, FindsTheDecoderThatTheBiosLists) {
    adapter.bios_lists_decoder = true;
    // This replaces the whole map, leaving the decoder at 8Ah as the one that can answer.
    adapter.bus.decoders = {{0x8A, {}}};
    adapter.bus.port_devices[0x76] = 0x95;
    EXPECT_THAT(run("/tests 5"), Passes());
    // 95h becomes 15h: the program clears bit 7 and must keep the other bits as they were.
    EXPECT_EQ(adapter.bus.port_devices[0x76], 0x15);
}

TEST_F(Tvcheck, SilencesTheBuiltInDecoderBesideAnAddOnOne) {
    // Indexing the map adds this decoder beside those already there, unlike an assignment of the
    // whole map.
    adapter.bus.decoders[0x8A].registers[0x16] = 0x00;
    adapter.bus.port_devices[0x40] = 0x7E;
    allow_change("video decoder 8Ah");
    EXPECT_THAT(run("/tests 5"), Passes());
}

// From variant 0 on, the faults pile up and each new one is reported instead of those before it.
// This pins the order of the checks: adapter present, aperture, video unit, decoder.
TEST_F(Tvcheck, SaysWhichPartOfTheSetUpFailed) {
    constexpr char no_decoder[] = "video decoder not found!!! ff\n";
    const auto fails = [&](const char* text) { EXPECT_THAT(run("/tests 0"), FailsWith("09D00000", text)); };
    for (const int variant : {1, 2, 3, 4}) {
        adapter.variant = variant;
        adapter.bus.clock_stuck_low = true;
        fails(no_decoder);
    }
    // The clock must be released here, or the next failure would not prove anything about the busy
    // window.
    adapter.bus.clock_stuck_low = false;
    adapter.variant = 3;
    adapter.tv_window_stuck_busy = true;
    fails(no_decoder);
    adapter.variant = 0;
    fails(no_decoder);
    adapter.has_video_unit = false;
    fails("vt not installed!!!\n");
    adapter.set(0x10, 4, 0);
    fails("aperture - code 1\n");
    adapter.present = false;
    EXPECT_EQ(run("/tests 3").output,
              "This program requires an ATI Mach64 based video adapter.\n"
              "***ERROR TVCHECK \nStandard Error Code = 09D03000\nTest 3: FAILED\n");
}

TEST_F(Tvcheck, FailsOnlyTheTestsOfTheUnpluggedCable) {
    loopback.composite_cable = false;
    // The exit code is 0 although three tests failed, since test 6, which uses the S-Video cable,
    // passes at the end.
    EXPECT_THAT(run("/tests 1,3,5,6"),
                AllOf(FailsWith("09D01000"), FailsWith("09D03000"), FailsWith("09D05000"), ExitsWith(0)));
    EXPECT_THAT(log(), testing::StartsWith("cap_stat 10 -10 10 -10\ncap_stat 10 -10 10 -10\n"));
}

// One looped picture, the test that judges it and the verdict expected. Settings that an entry
// does not name keep the defaults of TvLoopback.
struct Picture {
    const char* name;
    sim::TvLoopback loopback;
    int test;
    bool passes;
};

// GoogleTest builds the test names from this text, so each name must be unique and made of
// letters, digits or underscores.
void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

// Pairs of entries bracket a limit: test 1 accepts a luma gain of 0.9 and refuses 0.72, and test 3
// accepts a hue error of 3 degrees and refuses -9.
const Picture pictures[] = {
    {"SlightlyDim", {.luma_gain = 0.9}, 1, true},
    {"Dim", {.luma_gain = 0.72}, 1, false},
    {"OnlyTheDarkestBarTooBright", {.luma_offset = 0.08}, 2, false},
    {"MorePixelsThanASignedWordCounts", {.picture_lines = 470}, 1, true},
    {"HueSlightlyOff", {.hue_error_degrees = 3}, 3, true},
    {"HueOff", {.hue_error_degrees = -9}, 3, false},
    {"Oversaturated", {.chroma_gain = 1.15}, 4, false},
    {"ColoursTooBright", {.luma_offset = 0.06}, 4, false},
    {"Soft", {.treble_boost = -0.2}, 5, true},
    {"Peaked", {.luma_gain = 0.6, .luma_offset = 0.2, .treble_boost = 0.3}, 5, false},
    {"FlatLine", {.luma_gain = 0, .luma_offset = 0.5}, 6, false},
    {"LineWithoutAnEnd", {.picture_left = 40}, 6, false},
};

class TvcheckPictures : public Tvcheck, public testing::WithParamInterface<Picture> {};

TEST_P(TvcheckPictures, AreJudgedByTheLimits) {
    const Picture& picture = GetParam();
    // Assigning through the reference replaces the settings inside the adapter, not a copy held by
    // the fixture.
    loopback = picture.loopback;
    // For test 3 this runs "/tests 3" and a bad picture must give code 09D03000.
    EXPECT_THAT(run(sim::format("/tests %d", picture.test)),
                picture.passes ? Passes() : FailsWith(sim::format("09D%02X000", picture.test)))
        << log();
}

INSTANTIATE_TEST_SUITE_P(, TvcheckPictures, testing::ValuesIn(pictures), testing::PrintToStringParamName());

TEST_F(Tvcheck, DoesNotTakeWhatLiesBehindTheCaptureForItsBottomEdge) {
    // Memory behind the capture gets a fixed pattern, 16 at even offsets and 128 at odd ones, so
    // the outcome does not hang on leftovers there.
    for (size_t i = 0; i < adapter.video_memory.size(); ++i) adapter.video_memory[i] = i % 2 ? 128 : 16;
    loopback.picture_lines = 476;
    EXPECT_THAT(run("/tests 1"), FailsWith("09D01000"));
}

TEST_F(Tvcheck, DoesNotJudgeAnOldFrame) {
    // This run leaves a good frame in video memory. Once the capture stalls, a program that judged
    // that frame again would pass.
    EXPECT_THAT(run("/tests 5,6"), Passes());
    adapter.capture_stalled = true;
    EXPECT_THAT(run("/tests 5"), FailsWith("09D05000"));
}

TEST_F(Tvcheck, RetriesOnceAfterNamingTheCable) {
    package("retry_external_tests = yes\ntesting_front = YES");
    loopback.s_video_cable = false;
    // A single empty answer stands for one press of ENTER. The cable is still out, so the second
    // attempt must fail without asking again.
    pc.console.answers = {""};
    EXPECT_EQ(run("/tests 6").output,
              "Please verify LED is ON (FRONT panel input).\n"
              "Please verify S-Video loopback is connected from OUTPUT(REAR) to INPUT(FRONT).\n"
              "Press ENTER to retry the test\n"
              "***ERROR TVCHECK \nStandard Error Code = 09D06000\nTest 6: FAILED\n");
    // The cable is plugged in while the question is being asked, so the first attempt fails and
    // the retry passes.
    pc.console.on_question = [&](const std::string&) {
        loopback.s_video_cable = true;
        return "";
    };
    EXPECT_THAT(run("/tests 6"), Passes());
    EXPECT_THAT(run("/tests 7"),
                AllOf(Prints("Number = 7\nStandard Error Code =09D00000\n"), ExitsWith(0xFF)));
}

TEST_F(Tvcheck, ForcesTheOutputOnOnlyWhenToldExactly) {
    // The value is compared with its case: "Yes" leaves the output off and test 5 fails, while
    // "YES" turns it on.
    loopback.output_on = false;
    package("force_tvout = Yes");
    EXPECT_THAT(run("/tests 5"), FailsWith("09D05000"));
    package("force_tvout = YES");
    EXPECT_THAT(run("/tests 5"), AllOf(Passes(), Prints("WARNING: TV Output Was Disabled at Boot.\n")));
}

TEST_F(Tvcheck, AppendsToTheLogAndRunsWithoutOne) {
    // The old text has no newline at its end. The expected one comes from the program, which
    // starts its multiburst section with a newline.
    drive.write("log.txt", "earlier");
    package("log_append = YES");
    run("/tests 5");
    EXPECT_THAT(log(), testing::StartsWith("earlier\nMultiburst"));
    std::filesystem::remove(drive.path_of("log.txt"));
    // A directory of the same name makes it impossible to create the file. The program must say so
    // and still finish the test.
    std::filesystem::create_directory(drive.path_of("log.txt"));
    EXPECT_EQ(run("/tests 5").output, " error: file creation problem \nTest 5: PASSED\n");
}

TEST_F(Tvcheck, ClosesTheAdapterAfterCtrlBreak) {
    // The log is the only thing that asks DOS for anything while the adapter is open.
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        // DOS function 40h writes to a handle, and handles 0 to 2 are the standard streams, so
        // what gets past this line is a write to the log.
        if (call.ah != 0x40 || call.bx <= 2) return false;
        // Function 0Bh, the check of the input status, is one of the calls at which DOS looks for
        // Ctrl-Break. The write is turned into it so that the break strikes while the adapter is
        // open.
        call.ah = 0x0B;
        pc.console.press_ctrl_break();
        return false;
    });
    EXPECT_THAT(run("/tests 5"), AllOf(Prints("TEST ABORTED !\n"), Not(Prints("Test 5")), ExitsWith(2)));
}

}  // namespace
