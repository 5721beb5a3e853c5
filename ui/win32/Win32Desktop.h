// The calendar's desktop on Win32: the platform's own message and error boxes, the popup
// menu, the door sound through PlaySound, the web link through the shell, repainting the
// window and the label text through GDI.
#pragma once

#include "platform/vcl/Desktop.h"

class TNativeWindow;

class Win32Desktop : public IDesktop {
public:
    // The window the boxes belong to and repaints go to; until it exists, repaint
    // requests are dropped (the window paints everything when it is first shown).
    void SetWindow(TNativeWindow* window) { window_ = window; }

    void ShowMessage(const std::string& title, const std::string& text) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void ShowPopup(TForm& form, TPopupMenu& menu, TPoint clientPos) override;
    void PlaySoundResource(const std::string& name) override;
    bool OpenURL(const std::string& url) override;
    void Invalidate(const TRect& rect) override;
    TPoint MeasureText(const TFontSpec& font, const std::string& text) override;
    void DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font, COLORREF color,
                  const std::string& text) override;

private:
    TNativeWindow* window_ = nullptr;
};
