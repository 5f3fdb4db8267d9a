// A main form element and a paint box element set up as the container sets
// them up, with probes on their outputs that write what arrives into one
// journal.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainBlock.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/qt/TestSupport.h"
#include "tests/DescribeValue.h"

inline std::vector<std::string> Journal;

// An input that notes every value it gets as "name value".
struct TProbe {
    explicit TProbe(std::string name) : Name(std::move(name)) {}
    void Record(TData& data, std::uint16_t) { Journal.push_back(Name + " " + DescribeValue(data)); }
    std::string Name;
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        Journal.clear();
        if (!WindowElements) WinVCL_Startup();
        WindowElements->Clear();
        if (!AppMainForm) zeSimpleForm_Startup();
        EnableDispatch();
    }

    void TearDown() override {
        MuteDispatch();
        delete paintBox;
        delete form;
        platformtest::SetApplicationActive(true);
    }

    // The test program's main window, as its container makes it.
    TZESimpleForm* MakeForm() {
        form = new TZESimpleForm(nullptr);
        form->Width = 400;
        form->Height = 300;
        form->FormColor = clBtnFace;
        form->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        form->Visible = true;
        form->Enabled = true;
        form->Caption = "Test PaintBoxVCL";
        form->BorderStyle = 2;
        form->Init();
        return form;
    }

    // The test program's paint box, with Init left to the caller.
    TZEPaintBoxVCL* NewPaintBox() {
        paintBox = new TZEPaintBoxVCL(form->Form);
        paintBox->Left = 40;
        paintBox->Top = 30;
        paintBox->Width = 290;
        paintBox->Height = 200;
        paintBox->AnchorLeft = paintBox->AnchorTop = paintBox->AnchorRight = paintBox->AnchorBottom = true;
        paintBox->ClearColor = clSkyBlue;
        paintBox->Font = FontRec("MS Sans Serif", 8, 0, clBlack, 1);
        paintBox->Visible = true;
        paintBox->Enabled = true;
        paintBox->ClearOnPaint = true;
        return paintBox;
    }

    TZEPaintBoxVCL* MakePaintBox() {
        NewPaintBox()->Init();
        return paintBox;
    }

    // Shows the form as the first show does, without running the loop.
    void ShowForm() {
        form->Form->SetVisible(true);
        platformtest::ProcessEvents();
    }

    TProbe* Probe(const std::string& name) {
        probes.push_back(std::make_unique<TProbe>(name));
        return probes.back().get();
    }

    void Watch(TPointLink& output, const std::string& name) { FillLink<&TProbe::Record>(output, Probe(name)); }

    TZESimpleForm* form = nullptr;
    TZEPaintBoxVCL* paintBox = nullptr;
    std::vector<std::unique_ptr<TProbe>> probes;
};
