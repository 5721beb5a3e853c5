// What the calendar needs of a desktop: boxes, the popup menu, sound, the web
// link and repainting. The Qt binding implements it for a real screen; the
// scripted desktop implements it for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

class TForm;
class TPopupMenu;

enum class TMouseButton { Left, Right };

struct TFontSpec {
    std::string Name = "Verdana";
    int PixelHeight = 16;  // character height, font height -16
    bool Bold = true;
};

class IDesktop {
public:
    virtual ~IDesktop() = default;

    // Modal box with one OK button and no icon, captioned with the application title.
    // Returns when the box is closed; the event loop (painting, animations) keeps running.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // Modal error box: error icon, one OK button.
    virtual void ShowError(const std::string& title, const std::string& text) = 0;
    // Shows the popup at client coordinates of the form; returns after a choice or a dismissal.
    // Choosing an item runs its OnClick.
    virtual void ShowPopup(TForm& form, TPopupMenu& menu, TPoint clientPos) = 0;
    // Plays the named WAVE resource asynchronously; stops a sound still playing.
    // Failure is silent.
    virtual void PlaySoundResource(const std::string& name) = 0;
    // Hands the address to the system's default handler; answers whether there was one
    // to take it (what the handler then does is not known here).
    virtual bool OpenURL(const std::string& url) = 0;
    // The backing store changed inside rect (client coordinates): show it.
    virtual void Invalidate(const TRect& rect) = 0;

    // Text for labels: size of the text's cell box, and drawing only the glyphs (transparent)
    // into a surface, clipped to clip (surface coordinates).
    virtual TPoint MeasureText(const TFontSpec& font, const std::string& text) = 0;
    virtual void DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font, COLORREF color,
                          const std::string& text) = 0;
};

// The one desktop of the program (set by main or by a test).
IDesktop& Desktop();
void SetDesktop(IDesktop* desktop);
