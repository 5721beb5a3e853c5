// The calendar's form as the Win32 window sees it (CalendarView.h).
#pragma once

#include <exception>
#include <functional>

#include "ui/win32/CalendarView.h"

class TForm;

class FormView : public ICalendarView {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    // onError receives anything a form handler lets escape, so that nothing unwinds
    // through a window procedure.
    FormView(TForm& form, ErrorHandler onError);

    int ClientWidth() const override;
    int ClientHeight() const override;
    std::string Caption() const override;
    void Repaint(const TViewRect& area) override;
    TViewPixels Store() override;
    bool Layered() const override;
    void SetLayered(bool layered) override;
    void ComposeDense(const TViewRect& formArea, std::uint32_t* target, int width, int height) override;

    void LeftPress(int x, int y) override;
    void LeftRelease(int x, int y) override;
    void RightPress(int x, int y) override;
    void MenuKey() override;
    bool Key(TViewKey key) override;
    bool HandAt(int x, int y) const override;

    std::vector<TViewDoor> Doors() const override;
    void PressDoor(std::size_t index) override;
    // The index in Doors() of a control, or -1.
    int DoorIndexOf(const void* control) const;

private:
    template <class F>
    void Guarded(F&& f);

    TForm& form_;
    ErrorHandler onError_;
};
