// The Win32 calls the calendar's desktop makes, in plain types (see CalendarView.h for why).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/win32/CalendarView.h"

struct TNativeFont {
    std::string Name;
    int PixelHeight = 16;  // character height, as a font height of -PixelHeight
    bool Bold = false;
};

struct TNativeMenuItem {
    std::string Caption;
    const std::uint8_t* GlyphBmp = nullptr;  // a BMP file's bytes, or none
    std::size_t GlyphSize = 0;
    bool Checkable = false;
    bool Checked = false;
};

class TNativeWindow;

// Modal box owned by the window (or by none): one OK button, the error icon only when error.
void NativeShowBox(TNativeWindow* owner, const std::string& title, const std::string& text, bool error);
// The popup menu at a point of the form; answers the chosen item's index, or -1.
int NativeShowMenu(TNativeWindow& owner, int formX, int formY, const std::vector<TNativeMenuItem>& items);
// Plays a RIFF WAVE file asynchronously, replacing a sound still playing; none stops it.
// The bytes must stay for as long as the sound plays (the embedded table's do).
void NativePlayWave(const std::uint8_t* wave, std::size_t size);
// The system's handler for the address (the web browser); answers whether it took it.
bool NativeOpenUrl(TNativeWindow* owner, const std::string& url);

// The text's cell box in pixels, at the font's own size.
void NativeMeasureText(const TNativeFont& font, const std::string& text, int& width, int& height);
// Only the glyphs, into 0x00BBGGRR pixels of width x height, clipped to clip.
void NativeDrawText(std::uint32_t* pixels, int width, int height, const TViewRect& clip, int x, int y,
                    const TNativeFont& font, std::uint32_t colorBGR, const std::string& text);

// The calendar's window: shows the form, passes input in, answers assistive tools.
class TNativeWindow {
public:
    explicit TNativeWindow(ICalendarView& view);
    ~TNativeWindow();
    TNativeWindow(const TNativeWindow&) = delete;
    TNativeWindow& operator=(const TNativeWindow&) = delete;

    // Centred on its screen's work area, frame included.
    void ShowCentred();
    // The form's area changed: it is shown at the next paint.
    void Invalidate(const TViewRect& formArea);
    // Device pixels per form pixel.
    double Scale() const;
    // Runs once, from the message loop, after the window has painted for the first time.
    void AfterFirstPaint(std::function<void()> step);
    // Closes the window as its close button does; safe from any thread.
    void RequestClose();
    // Assistive tools hear that the focus moved to door index (of the view's Doors()).
    void NotifyFocus(std::size_t index);
    void* Handle() const;

    struct Impl;
    Impl& Native() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Serves the calendar's hand-overs from the message loop (woken through a message
// window) and runs the loop until the window is closed or a quit is requested.
void InstallNativeWakeup();
// The window's thread joins a single-threaded COM apartment, through which assistive
// tools reach the doors; undone by RemoveNativeWakeup.
void RemoveNativeWakeup();
int RunNativeEventLoop();
// Hands a step to the window's thread without waiting for it; safe from any thread.
void NativePost(std::function<void()> step);
// The primary display's refresh rate in Hz, when the system says.
std::optional<double> NativeRefreshRate();

// The program's arguments as Windows has them (UTF-16), in UTF-8, without its name.
std::vector<std::string> NativeArguments();
// Whether the user's display language is English (anything else reads German).
bool NativeUserLanguageIsEnglish();
// Text for a command line's answer: to the standard handle when there is one (a pipe, a
// file), else to the console the program was started from, else in a box.
void NativeReport(const std::string& title, const std::string& text, bool error);
