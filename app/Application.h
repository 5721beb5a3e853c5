// The application object: its title (the caption of every box) and the default
// error box that every error leaving an event handler reaches.
#pragma once

#include <exception>
#include <string>
#include <utility>

// The program's title: the application object's, and what desktops name it by.
inline constexpr char kApplicationTitle[] = "Wintrelor";

class TApplication {
public:
    std::string Title;

    // Routes errors leaving the window's handlers to HandleException.
    void Initialize();
    // The error box: the message under the title, with a full stop added when the
    // message ends in a character above '.'; EAbort is silent.
    void HandleException(const std::exception& e);

    // Runs f; any error leaving it goes to HandleException.
    template <class F>
    void Guard(F&& f) {
        try {
            std::forward<F>(f)();
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
};

extern TApplication Application;

// The text the error box shows for a message.
std::string ErrorBoxText(const std::string& message);
