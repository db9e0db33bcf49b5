/*
 * Collects what a program prints and feeds it typed input. Output grows in one string, and
 * positions in it tell where each watch has still to search and where the latest question began.
 * Input is handed out piece by piece from one buffered line.
 */
#include "sim/devices/console.h"

#include <utility>

namespace sim {

void Console::type(std::string_view characters) {
    for (const char character : characters) keys.push_back(static_cast<uint8_t>(character));
}

void Console::when_printed(std::string text, std::function<void()> action) {
    watches_.push_back({std::move(text), output.size(), std::move(action)});
}

void Console::begin_run() {
    output.clear();
    error_output.clear();
    question_start_ = 0;
    // Positions from the last run would lie beyond the emptied output.
    for (Watch& watch : watches_) watch.from = 0;
}

void Console::print(std::string_view dos_text, bool to_error) {
    std::string text(dos_text);
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at) text.erase(at, 1);
    output += text;
    if (to_error) error_output += text;
    if (on_output) on_output(text);

    // The list is emptied first, so that an action can add watches while this loop runs.
    for (Watch& watch : std::exchange(watches_, {})) {
        if (output.find(watch.text, watch.from) != std::string::npos) {
            watch.action();
        } else {
            // A text may arrive in two prints: with 100 characters out and a text of 5, the next
            // search starts at 95.
            watch.from = std::max(watch.from, output.size() - std::min(output.size(), watch.text.size()));
            watches_.push_back(std::move(watch));
        }
    }
}

std::string Console::read_input(size_t most) {
    if (unread_input_.empty()) {
        std::optional<std::string> line;
        if (!answers.empty()) {
            line = answers.front();
            answers.pop_front();
        } else if (on_question) {
            line = on_question(output.substr(question_start_));
        }
        if (!line) return "";
        // An empty answer still gives a line end, which sets it apart from the end of the input.
        unread_input_ = *line + "\r\n";
        if (echo) print(unread_input_);
        question_start_ = output.size();
    }
    const std::string taken = unread_input_.substr(0, most);
    unread_input_.erase(0, most);
    return taken;
}

bool Console::take_ctrl_break() {
    if (break_pressed_) unread_input_.clear();
    return std::exchange(break_pressed_, false);
}

}  // namespace sim
