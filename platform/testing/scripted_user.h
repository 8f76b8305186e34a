// A scripted user for tests: answers modal windows when the program waits
// in them, acts on any window through the headless driver (so input takes
// the real hit-test, focus and capture paths), and records every message
// box shown. A modal window nobody answers is left to the session's
// watchdog, which fails the test.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/modal.h"
#include "testing/session.h"

namespace platform::testing {

class ScriptedUser;

// Any field given must hold: the title and text are looked for as parts
// (the text in a box's message or in any control of a dialog).
struct Match {
    std::string title;
    std::string text;
    ULONG window_id = 0;
};

class Answer {
public:
    using Step = std::function<void(ScriptedUser&, HWND modal)>;

    Answer& press(std::string button_text);
    Answer& type(std::string text);
    Answer& key(uint32_t vk, uint32_t mods = 0);
    Answer& hold_and_press(uint32_t mods, uint32_t vk, uint8_t ch = 0);
    Answer& check(std::string box_text, bool on = true);
    Answer& set_spin(ULONG id, LONG value);
    Answer& set_text(ULONG id, std::string text);
    Answer& then(Step step);
    // Answers every matching window, not only the first.
    Answer& always();

private:
    friend class ScriptedUser;
    Match match_;
    std::vector<Step> steps_;
    bool always_ = false;
    bool used_ = false;
};

class ScriptedUser : public controls::ModalObserver {
public:
    explicit ScriptedUser(HeadlessSession& session);
    ~ScriptedUser() override;

    Answer& on(Match m);
    Answer& on_box(std::string text) { return on({"", std::move(text), 0}); }
    Answer& on_window(ULONG id) { return on({"", "", id}); }

    // Acting now on a window, outside any answer. Texts are compared
    // without their "~".
    void press(HWND window, const std::string& button_text);
    void check(HWND window, const std::string& box_text, bool on = true);
    void set_spin(HWND window, ULONG id, LONG value);
    void set_text(HWND window, ULONG id, const std::string& text);
    void type(HWND window, const std::string& text);
    void key(HWND window, uint32_t vk, uint32_t mods = 0);
    // A key with modifiers as a keyboard sends it: each modifier key goes
    // down, then the key goes down and up, then the modifiers are let go.
    // vk 0: the character `ch`.
    void hold_and_press(HWND window, uint32_t mods, uint32_t vk, uint8_t ch = 0);
    // Opens each menu of the path in turn from the frame's action bar and
    // clicks the last item.
    void click_menu(HWND frame, const std::vector<std::string>& path);

    // Reading back.
    HWND find_control(HWND window, const std::string& text) const;
    std::string text_of(HWND window, ULONG id) const;
    bool checked(HWND window, ULONG id) const;
    LONG spin_value(HWND window, ULONG id) const;

    const std::vector<controls::MessageBoxRecord>& boxes() const { return boxes_; }
    // Answers not used yet (those marked always() do not count).
    int answers_left() const;
    HeadlessSession& session() { return session_; }

    void waiting(HWND modal) override;
    void box_closed(const controls::MessageBoxRecord& r) override { boxes_.push_back(r); }

private:
    bool matches(const Match& m, HWND modal) const;
    void click_centre(HWND hwnd);

    HeadlessSession& session_;
    std::deque<std::unique_ptr<Answer>> answers_;
    std::vector<controls::MessageBoxRecord> boxes_;
};

}  // namespace platform::testing
