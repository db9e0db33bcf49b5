// Sweeps over damaged inputs: every version of a good image restored, every version of a firmware table read.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct Damage {
    std::string name;  // such as "cut to 12 bytes" or "byte 7 xor 80h"
    std::string bytes;
};

// The good bytes cut at each shorter length, and with each byte changed in each way of a small table.
std::vector<Damage> damaged_versions(const std::string& good);

struct ImageSweep {
    int save, restore;                  // the tests
    std::string file;                   // the image's name
    std::vector<std::string> refusals;  // the Standard Error Codes of a restore that refuses an image

    std::function<void()> set_found;     // the store as each restore finds it
    std::function<std::string()> store;  // the whole of its state
    // What a save writes after `image` was restored; by default `image` itself.
    std::function<std::string(const std::string& image)> saved_after;
    // Whether a restore may take `image` at all; by default any that a save writes back.
    std::function<bool(const std::string& image)> acceptable;
    // What no restore may change, whether it takes the image or not.
    std::function<std::string()> untouched;

    // A long image is swept in parts, each of every `parts`-th version.
    size_t part = 0, parts = 1;
};

struct TableSweep {
    std::string good;
    std::function<void(const std::string& table)> fit;  // puts a version of the table in the firmware
    std::vector<int> tests;                             // that read it
    std::vector<std::string> answers;                   // what the operator says to them
    std::vector<std::string> errors;         // the Standard Error Codes of a test that finds it damaged
    std::function<std::string()> untouched;  // what no test may change
};

// `sweep` over a table that lies in a fixed area of the firmware: the area's bytes are the good version, and
// each version goes in its place with zeros behind a shorter one.
TableSweep over_area(std::span<uint8_t> area, TableSweep sweep);
