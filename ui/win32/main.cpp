// wintrelor.exe: the advent calendar on a Windows desktop.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "platform/core/DateSource.h"
#include "platform/core/MainThread.h"
#include "render/Render.h"
#include "ui/win32/FormView.h"
#include "ui/win32/NativeUi.h"
#include "ui/win32/Win32Desktop.h"

int main() {
    SetLanguage(NativeUserLanguageIsEnglish() ? TLanguage::English : TLanguage::German);
    const TCommandLine options = ParseCommandLine(NativeArguments());
    switch (options.Action) {
        case TCommandLine::TAction::Help:
        case TCommandLine::TAction::Version:
            NativeReport("Wintrelor", options.Output, false);
            return 0;
        case TCommandLine::TAction::Refuse:
            NativeReport("Wintrelor", options.Output, true);
            return kUsageExitStatus;
        case TCommandLine::TAction::Run:
            break;
    }
    std::optional<TFixedDateSource> previewDate;
    if (options.Date) {
        previewDate.emplace(*options.Date);
        SetDateSource(&*previewDate);
    }
    if (options.Autostart) {
        const TLocalDate today = DateSource().Today();
        if (today.Month != 12 || today.Day > 24) return 0;
    }
    Win32Desktop desktop;
    SetDesktop(&desktop);
    BindMainThread();
    InstallNativeWakeup();
    InitializeGIFEngine();
    Application.Initialize();
    Application.Title = "Wintrelor";
    std::unique_ptr<TForm1> form = CreateForm1();
    FormView view(*form, [](const std::exception& e) { Application.HandleException(e); });
    auto window = std::make_unique<TNativeWindow>(view);
    desktop.SetWindow(window.get());
    form->OnFocusChange = [&](TControl* control) {
        const int index = view.DoorIndexOf(control);
        if (index >= 0) window->NotifyFocus(static_cast<std::size_t>(index));
    };
    // The window first, the remembered doors after: decoding two dozen pictures must not
    // keep an empty frame on the screen.
    window->AfterFirstPaint([&form] { Application.Guard([&] { form->ReopenRememberedDoors(); }); });
    window->ShowCentred();
    const int exitCode = RunNativeEventLoop();

    form->OnFocusChange = nullptr;
    desktop.SetWindow(nullptr);
    window.reset();
    form.reset();
    FinalizeGIFEngine();
    RemoveNativeWakeup();
    SetDesktop(nullptr);
    SetDateSource(nullptr);
    return exitCode;
}
