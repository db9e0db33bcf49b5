// The screen, the keyboard and the operator in front of them.
#pragma once

#include <deque>

#include "sim/machine/board.h"

namespace sim {

class Console : public Device {
public:
    explicit Console(Board&) {}

    // This run's output, with "\n" for DOS line ends; and the part of it that went to standard error.
    std::string output;
    std::string error_output;
    std::function<void(std::string_view text)> on_output;

    // Lines for standard input: first the `answers`, then what `on_question` says to the text printed since
    // the last answer. Nothing from either is the end of the input.
    std::deque<std::string> answers;
    std::function<std::optional<std::string>(const std::string& question)> on_question;
    bool echo = true;

    // Keys for the BIOS: scan code and character. `on_key_wait` runs while a program waits and there is none.
    std::deque<uint16_t> keys;
    std::function<void()> on_key_wait;
    void type(std::string_view characters);

    // Acts once, when this text next appears.
    void when_printed(std::string text, std::function<void()> action);

    // DOS notices it in its next console function, as the real one does.
    void press_ctrl_break() { break_pressed_ = true; }
    void press_ctrl_break_after(std::string text) {
        when_printed(std::move(text), [this] { press_ctrl_break(); });
    }

    // For DOS and the BIOS.
    void begin_run();
    void print(std::string_view text, bool to_error = false);
    std::string read_input(size_t most);
    bool take_ctrl_break();

private:
    struct Watch {
        std::string text;
        size_t from;
        std::function<void()> action;
    };

    std::vector<Watch> watches_;
    std::string unread_input_;
    size_t question_start_ = 0;
    bool break_pressed_ = false;
};

}  // namespace sim
