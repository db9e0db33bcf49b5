/*
 * Makes damaged versions of good bytes and has a program's tests work through them, many versions
 * to a run. The versions share runs because a group of tests is repeated in the package's plan,
 * and the console output is watched for result lines to tell where one version ends and the next
 * begins. Each sweep supplies two callbacks: one puts a version in place and notes the state
 * before the tests, the other judges the output and the state after them. They share that noted
 * state through captured variables, so they must be called strictly in turn.
 */
#include <set>

#include "tests/support/fixture.h"

namespace {

// Beyond these a sweep only counts its failures.
constexpr int failures_shown = 8;

// The total comes from the destructor, after the sweep's last version. With 20 failures, the first
// eight are reported in full and a ninth message gives the count of 20.
class Failures {
public:
    void add(const std::string& what) {
        if (++count_ <= failures_shown) ADD_FAILURE() << what;
    }
    ~Failures() {
        if (count_ > failures_shown) ADD_FAILURE() << count_ << " damaged versions failed in all";
    }

private:
    int count_ = 0;
};

// The colon right after the number keeps test 1 from being found in the line of test 11.
bool test_passed(const std::string& output, int test) {
    return output.find(sim::format("Test %d: PASSED\n", test)) != std::string::npos;
}

// An empty list of codes is allowed. The table sweep relies on this for damage that goes
// unnoticed; the image sweep checks the number of codes first.
bool all_allowed(const std::vector<std::string>& codes, const std::vector<std::string>& allowed) {
    return std::ranges::all_of(codes,
                               [&](const std::string& code) { return std::ranges::count(allowed, code); });
}

std::string shown(const std::string& output) { return "\n" + output.substr(0, 1500); }

}  // namespace

// The good bytes are copied here, so the area must already hold the good table. The lambda keeps
// only a view of the area, whose memory must outlive the sweep. A version must not be longer than
// the area, which holds for those of damaged_versions.
TableSweep over_area(std::span<uint8_t> area, TableSweep sweep) {
    sweep.good = std::string(area.begin(), area.end());
    sweep.fit = [area](const std::string& bytes) {
        std::ranges::fill(area, 0);
        std::ranges::copy(bytes, area.begin());
    };
    return sweep;
}

std::vector<Damage> damaged_versions(const std::string& good) {
    static const struct {
        const char* name;
        uint8_t (*change)(uint8_t);
    } changes[] = {
        {"xor 01h", [](uint8_t byte) -> uint8_t { return byte ^ 0x01; }},
        {"xor 10h", [](uint8_t byte) -> uint8_t { return byte ^ 0x10; }},
        {"xor 80h", [](uint8_t byte) -> uint8_t { return byte ^ 0x80; }},
        {"set to 00h", [](uint8_t) -> uint8_t { return 0x00; }},
        {"set to FFh", [](uint8_t) -> uint8_t { return 0xFF; }},
    };
    std::vector<Damage> versions;
    for (size_t length = 0; length < good.size(); ++length)
        versions.push_back({sim::format("cut to %zu bytes", length), good.substr(0, length)});
    for (size_t at = 0; at < good.size(); ++at) {
        // Starting with the good byte drops changes that change nothing, and the set drops
        // repeats. A byte 01h gives four versions: 00h, 11h, 81h and FFh, as "set to 00h" repeats
        // "xor 01h".
        std::set<uint8_t> made = {uint8_t(good[at])};
        for (const auto& change : changes) {
            const uint8_t byte = change.change(good[at]);
            if (!made.insert(byte).second) continue;
            std::string bytes = good;
            bytes[at] = char(byte);
            versions.push_back({sim::format("byte %zu %s", at, change.name), bytes});
        }
    }
    return versions;
}

void ProgramTest::run_versions(size_t count, const std::vector<int>& group, const std::string& arguments,
                               const std::function<void(size_t)>& begin,
                               const std::function<void(size_t, const std::string&)>& end) {
    // Each run's package is this text with one plan added, so plans do not pile up from run to
    // run.
    const std::string own_package = drive.read(program_ + ".pkg");
    std::string one_plan;
    for (const int test : group) one_plan += std::to_string(test) + ",";
    // The library reads lines of up to 255 characters.
    const size_t per_run = std::max<size_t>(1, 240 / one_plan.size());

    for (size_t first = 0; first < count;) {
        const size_t last = std::min(count, first + per_run);
        std::string plan;
        for (size_t version = first; version < last; ++version) plan += one_plan;
        plan.pop_back();
        package(own_package + "\ntests = " + plan + "\n");

        size_t version = first, results = 0, scanned = 0, version_start = 0;
        pc.console.on_output = [&](std::string_view) {
            const std::string& output = pc.console.output;
            // Only whole lines are taken; the start of an unfinished one waits at `scanned` for
            // later output.
            for (size_t line_end; (line_end = output.find('\n', scanned)) != std::string::npos;) {
                const std::string line = output.substr(scanned, line_end - scanned);
                scanned = line_end + 1;
                const bool result =
                    line.starts_with("Test ") && (line.ends_with(": PASSED") || line.ends_with(": FAILED"));
                // A version is done when each test of the group has printed its result: with two
                // tests, at every second result line.
                if (!result || ++results % group.size() != 0) continue;
                end(version, output.substr(version_start, scanned - version_start));
                version_start = scanned;
                // The next version is put in place from within the output callback, before the
                // program goes on to the tests that read it.
                if (++version < last) begin(version);
            }
        };
        begin(version);
        try {
            run(arguments);
        } catch (const sim::RunError& error) {
            // The version that broke the run is counted as dealt with, so the next run starts
            // behind it.
            ADD_FAILURE() << "damaged version " << version << ": " << error.what();
            ++version;
        }
        // The callback refers to variables of this pass of the loop, so it must not outlive the
        // pass.
        pc.console.on_output = nullptr;
        if (version < last) ADD_FAILURE() << "the run ended before damaged version " << version;
        // A run that ends early at version 7 is followed by one that starts at 7. If that one gets
        // no further, max(7, 8) moves on to 8, so the loop ends whatever the program does.
        first = std::max(version, first + 1);
    }
    package(own_package);
}

void ProgramTest::sweep_image(const ImageSweep& sweep, const std::string& arguments) {
    const std::string good = drive.read(sweep.file);
    // A missing image reads as empty and would give no versions, so the sweep would pass without
    // testing anything.
    ASSERT_FALSE(good.empty());
    std::vector<Damage> versions;
    size_t index = 0;
    for (Damage& damage : damaged_versions(good)) {
        // With parts = 4, part 1 takes versions 1, 5, 9 and so on; parts 0 to 3 together cover
        // each version once.
        if (index++ % sweep.parts == sweep.part) versions.push_back(std::move(damage));
    }

    Failures failures;
    std::string found, left_alone;
    run_versions(
        versions.size(), {sweep.restore, sweep.save}, arguments,
        [&](size_t version) {
            // The save of the version before may have rewritten the file, so it is written anew
            // each time. The store is set before it is read, so that `found` is what this restore
            // meets.
            drive.write(sweep.file, versions[version].bytes);
            sweep.set_found();
            found = sweep.store();
            if (sweep.untouched) left_alone = sweep.untouched();
        },
        [&](size_t version, const std::string& output) {
            const Damage& damage = versions[version];
            const std::vector<std::string> codes = error_codes(output);
            // The save must pass whether or not the restore took the image. After that a restore
            // has two good outcomes: it passes without an error code and the save writes the
            // expected bytes, or it gives exactly one permitted code and the store is as it was.
            if (!test_passed(output, sweep.save)) {
                failures.add(damage.name + ": the save after it failed" + shown(output));
            } else if (sweep.untouched && sweep.untouched() != left_alone) {
                failures.add(damage.name + ": what the restore must leave alone changed" + shown(output));
            } else if (test_passed(output, sweep.restore)) {
                if (sweep.acceptable && !sweep.acceptable(damage.bytes))
                    failures.add(damage.name + ": restored, but it is no image that the store may hold");
                const std::string expected =
                    sweep.saved_after ? sweep.saved_after(damage.bytes) : damage.bytes;
                if (drive.read(sweep.file) != expected || !codes.empty())
                    failures.add(damage.name + ": restored, but a save does not write it back" +
                                 shown(output));
            } else if (codes.size() != 1 || !all_allowed(codes, sweep.refusals)) {
                failures.add(damage.name + ": refused with the wrong error" + shown(output));
            } else if (sweep.store() != found) {
                failures.add(damage.name + ": refused, but the store changed" + shown(output));
            }
        });
}

void ProgramTest::sweep_table(const TableSweep& sweep, const std::string& arguments) {
    const std::vector<Damage> versions = damaged_versions(sweep.good);
    Failures failures;
    std::string found;
    run_versions(
        versions.size(), sweep.tests, arguments,
        [&](size_t version) {
            sweep.fit(versions[version].bytes);
            pc.console.answers.assign(sweep.answers.begin(), sweep.answers.end());
            // Read after the damaged table is in place, so that the damage itself does not count
            // as a change.
            found = sweep.untouched();
        },
        [&](size_t version, const std::string& output) {
            const Damage& damage = versions[version];
            const std::vector<std::string> codes = error_codes(output);
            if (!all_allowed(codes, sweep.errors))
                failures.add(damage.name + ": an error that is not the table's" + shown(output));
            else if (sweep.untouched() != found)
                failures.add(damage.name + ": something that was to be left alone changed" + shown(output));
        });
    // Leaves the good table in the firmware for whatever the test does next.
    sweep.fit(sweep.good);
}
