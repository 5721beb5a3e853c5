// The calendar's desktop on Qt: message and error boxes, the popup menu, the door
// sound, the web link, repainting the window and the label font.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <memory>

#include "platform/vcl/Desktop.h"

class QWidget;
class SoundPlayer;

class QtDesktop : public IDesktop {
public:
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    // The window that shows the form: repaints go to it, the popup opens over it and
    // the boxes belong to it. Until it exists, repaint requests are dropped (the
    // window paints everything when it is first shown).
    void SetWindow(QWidget* window);

    void ShowMessage(const std::string& title, const std::string& text) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void ShowPopup(TForm& form, TPopupMenu& menu, TPoint clientPos) override;
    void PlaySoundResource(const std::string& name) override;
    bool OpenURL(const std::string& url) override;
    void Invalidate(const TRect& rect) override;
    TPoint MeasureText(const TFontSpec& font, const std::string& text) override;
    void DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font, COLORREF color,
                  const std::string& text) override;

    static QFont FontOf(const TFontSpec& fontSpec);

private:
    void ShowBox(const std::string& title, const std::string& text, bool error);
    void ShowPending();

    QPointer<QWidget> window_;
    std::unique_ptr<SoundPlayer> sound_;
    // Changed areas not yet handed to the window, and the pacing of the hand-over.
    QRegion pending_;
    QTimer showTimer_;
    QElapsedTimer sinceShown_;
};
