// The calendar's window on the scripted desktop: what every test of the form sets up
// and puts back.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/Application.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "render/Render.h"
#include "tests/support/ScriptedDesktop.h"

class TCalendarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktop(&desktop);
        Application.Initialize();
        Application.Title = "Wintrelor";
        DefaultPaintFlags = kEngineDefaultPaintFlags;
    }
    void TearDown() override {
        form.reset();
        SetDesktop(nullptr);
        SetLanguage(TLanguage::German);
        // The form's start-up adds direct painting to the engine-wide default.
        DefaultPaintFlags = kEngineDefaultPaintFlags;
    }
    TPoint CentreOf(const TControl& c) const { return {c.Left + c.Width / 2, c.Top + c.Height / 2}; }
    TPoint CentreOf(int door) const { return CentreOf(*form->LabelOf(door)); }

    static constexpr TGIFPaintFlags kEngineDefaultPaintFlags =
        gpAsync | gpTransparent | gpAnimate | gpLoop | gpDither | gpAutoDither;

    TScriptedDesktop desktop;
    std::unique_ptr<TForm1> form;
};
