/*
 * Ties one form to its native window and hands loop, posting and system queries to the native
 * calls. ShowWindow builds the view on the form and the window on the view, then points the
 * desktop and the form's focus callback at them; CloseWindow takes these links down again. Open
 * and Close bracket the run by installing and removing the wake-up.
 */
#include "ui/win32/Win32CalendarDesktop.h"

#include "app/Application.h"
#include "app/Unit1.h"

Win32CalendarDesktop::Win32CalendarDesktop() = default;

Win32CalendarDesktop::~Win32CalendarDesktop() = default;

bool Win32CalendarDesktop::Open() {
    InstallNativeWakeup();
    return true;
}

IDesktop& Win32CalendarDesktop::Desktop() {
    return desktop_;
}

std::optional<double> Win32CalendarDesktop::RefreshRate() {
    return NativeRefreshRate();
}

void Win32CalendarDesktop::Post(std::function<void()> step) {
    NativePost(std::move(step));
}

void Win32CalendarDesktop::ShowWindow(TForm1& form, const std::string& /*title*/,
                                      std::function<void()> afterFirstPaint) {
    // The boxes take the title from the application object; the window shows the form's caption.
    form_ = &form;
    view_ = std::make_unique<FormView>(form, [](const std::exception& e) { Application.HandleException(e); });
    window_ = std::make_unique<TNativeWindow>(*view_);
    desktop_.SetWindow(window_.get());
    form.OnFocusChange = [this](TControl* control) {
        const int index = view_->DoorIndexOf(control);
        // A negative index means the control has no door; cast unchecked, -1 would become a huge
        // index.
        if (index >= 0) window_->NotifyFocus(static_cast<std::size_t>(index));
    };
    // Handed over before the window is shown, so the first paint cannot come before the step is
    // known.
    window_->AfterFirstPaint(std::move(afterFirstPaint));
    window_->ShowCentred();
}

int Win32CalendarDesktop::RunEventLoop() {
    return RunNativeEventLoop();
}

void Win32CalendarDesktop::RequestEnd() {
    // Posted, so safe from any thread; the window's end posts the quit that ends every
    // loop, a message box's included.
    NativePost([this] {
        // Checked when the step runs, since CloseWindow may have destroyed the window after the
        // request was posted.
        if (window_) window_->RequestClose();
    });
}

void Win32CalendarDesktop::CloseWindow() {
    // The callback uses view_ and window_, so it is detached before either is destroyed.
    if (form_ != nullptr) form_->OnFocusChange = nullptr;
    desktop_.SetWindow(nullptr);
    // The window was built on a reference to the view, so it goes first.
    window_.reset();
    view_.reset();
    form_ = nullptr;
}

void Win32CalendarDesktop::Close() {
    RemoveNativeWakeup();
}

TLanguage Win32CalendarDesktop::UserLanguage() {
    return NativeUserLanguageIsEnglish() ? TLanguage::English : TLanguage::German;
}

void Win32CalendarDesktop::Report(const std::string& text, bool error) {
    NativeReport("Wintrelor", text, error);
}
