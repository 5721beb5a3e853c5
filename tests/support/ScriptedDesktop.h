// A desktop for tests: it records every call, chooses popup items as scripted, and
// measures and draws text with a small built-in font (each character an 11 x 18 cell,
// the size the label font gives for a digit on a real screen).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Desktop.h"

enum class TDesktopCallKind { Message, Error, Popup, Sound, URL, Invalidate };

struct TDesktopCall {
    TDesktopCallKind Kind;
    std::string Title;  // message and error boxes
    std::string Text;   // box text, sound name, address, popup menu name
    TPoint At{};        // popup position
    TRect Rect{};       // invalidated area
};

class TScriptedDesktop : public IDesktop {
public:
    static constexpr int CellWidth = 11;
    static constexpr int CellHeight = 18;

    std::vector<TDesktopCall> Calls;
    // Index of the popup item to choose; -1 dismisses the popup.
    int PopupChoice = -1;
    // Whether a web browser takes the addresses handed to OpenURL.
    bool HasBrowser = true;
    // Runs while a message box is open (the nested event loop of a real desktop).
    std::function<void()> WhileMessageShown;

    std::vector<TDesktopCall> CallsOf(TDesktopCallKind kind) const;
    // Every call except invalidations, which most tests do not care about.
    std::vector<TDesktopCall> Interactions() const;

    void ShowMessage(const std::string& title, const std::string& text) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void ShowPopup(TForm& form, TPopupMenu& menu, TPoint clientPos) override;
    void PlaySoundResource(const std::string& name) override;
    bool OpenURL(const std::string& url) override;
    void Invalidate(const TRect& rect) override;
    TPoint MeasureText(const TFontSpec& font, const std::string& text) override;
    void DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font, COLORREF color,
                  const std::string& text) override;
};
