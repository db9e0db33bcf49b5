// simboard [--dir DIR] PROGRAM.EXE [ARGUMENTS]: runs a program on its healthy board, with DIR as C:\.

#include <unistd.h>

#include <iostream>

#include "sim/boards/pc.h"

namespace {

constexpr int simulation_failed = 125;

int run(const std::filesystem::path& drive, const std::filesystem::path& program,
        const std::string& arguments) {
    if (!is_directory(drive)) throw std::runtime_error(drive.string() + " is not a folder");
    sim::Pc pc(drive);
    sim::fit_healthy_board(pc, program.stem());
    pc.dos.files.lend("KOLMU.EXE", program.parent_path() / "kolmu.exe");
    pc.console.echo = !isatty(STDIN_FILENO);
    pc.console.on_output = [](std::string_view text) { std::cout << text << std::flush; };
    pc.console.on_question = [](const std::string&) -> std::optional<std::string> {
        std::string line;
        if (std::getline(std::cin, line)) return line;
        return {};
    };
    pc.console.on_key_wait = [&] {
        if (const auto line = pc.console.on_question("")) pc.console.type(*line + "\r");
    };
    return pc.run(program, arguments);
}

}  // namespace

int main(int argc, char** argv) {
    std::deque<std::string> words(argv + 1, argv + argc);
    std::filesystem::path drive = ".";
    if (words.size() >= 2 && words[0] == "--dir") {
        drive = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.empty() || words[0].starts_with("-")) {
        std::cerr << "usage: simboard [--dir DIR] PROGRAM.EXE [ARGUMENTS]\n";
        return simulation_failed;
    }
    std::string arguments;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string quote = words[i].find(' ') == std::string::npos ? "" : "\"";
        arguments += (i > 1 ? " " : "") + quote + words[i] + quote;
    }
    try {
        return run(drive, words[0], arguments);
    } catch (const std::exception& error) {
        std::cerr << "\nsimboard: " << error.what() << "\n";
        return simulation_failed;
    }
}
