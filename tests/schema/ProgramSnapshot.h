// What a test can see of a built program, the same for a run of a schema
// and for a compiled container: its elements' classes, link fields and
// property fields, the debug window's rows and the paint box's picture.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "elements/draw/zeHub.h"
#include "elements/draw/zeImg_Rectangle.h"
#include "elements/draw/zeImg_Text.h"
#include "elements/draw/zePointXY.h"
#include "elements/trace/zeDebug.h"
#include "elements/window/zePaintBoxVCL.h"
#include "elements/window/zeSimpleForm.h"
#include "platform/kol/Bitmap.h"
#include "platform/kol/Font.h"
#include "platform/qt/TestSupport.h"
#include "schema/Schema.h"

namespace schematest {

// One entry of a link field, with its target as the position of the
// element that owns the handler: -1 for none, -2 for no element at all.
struct TLinkEntry {
    std::string Field;
    THandlerProc Handler;
    std::uint16_t Index;
    int Target;
    bool operator==(const TLinkEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TLinkEntry& e) {
    return out << e.Field << " -> element " << e.Target << " (handler " << (e.Handler ? "set" : "none") << ", index "
               << e.Index << ")";
}

// What a test can see of one built program.
struct TSnapshot {
    std::vector<std::string> Classes;
    std::vector<std::vector<TLinkEntry>> Links;  // per element
    std::vector<std::string> Fields;             // per element
    std::vector<std::string> DebugRows;
    int Width = 0, Height = 0;
    std::vector<COLORREF> Pixels;
};

// The element whose description has a handler that sees it as target.
inline int TargetPosition(const std::vector<TObject*>& elements, const TSchema& schema, const void* target) {
    if (!target) return -1;
    for (std::size_t j = 0; j < elements.size(); ++j)
        for (const THandlerInfo& h : schema.Elements[j].Class->Handlers)
            if (h.Target(elements[j]) == target) return static_cast<int>(j);
    return -2;
}

// Property fields cheap to read, of the classes the test program uses.
inline std::string FieldsOf(TObject* e) {
    std::ostringstream out;
    if (auto* f = dynamic_cast<TZESimpleForm*>(e)) {
        out << "Left=" << f->Left << " Top=" << f->Top << " Width=" << f->Width << " Height=" << f->Height
            << " Caption=" << f->Caption.str() << " BorderStyle=" << int(f->BorderStyle)
            << " FormColor=" << f->FormColor << " Font=" << f->Font.Name.str() << "/" << int(f->Font.Size)
            << " Icon=" << (f->IconHandle != 0) << " Shown=" << f->Shown
            << " Title=" << platformtest::WindowTitle(f->Form) << " Window=" << f->Form->Width() << "x"
            << f->Form->Height();
    } else if (auto* b = dynamic_cast<TZEPaintBoxVCL*>(e)) {
        out << "Left=" << b->Left << " Top=" << b->Top << " Width=" << b->Width << " Height=" << b->Height
            << " Anchors=" << b->AnchorLeft << b->AnchorTop << b->AnchorRight << b->AnchorBottom
            << " ClearColor=" << b->ClearColor << " ClearOnPaint=" << b->ClearOnPaint
            << " Control=" << b->Control->Width() << "x" << b->Control->Height();
    } else if (auto* r = dynamic_cast<TZEImg_Rectangle*>(e)) {
        out << "Size=" << r->Size << " Corners=" << r->CornerWidth << "," << r->CornerHeight << " Color=" << r->Color
            << " BgColor=" << r->BgColor << " Transparent=" << int(r->Transparent)
            << " DrawSource=" << int(r->DrawSource);
    } else if (auto* t = dynamic_cast<TZEImg_Text*>(e)) {
        out << "X=" << t->X << " Y=" << t->Y << " Text=" << t->Text.str();
        if (t->Font) out << " Font=" << t->Font->FontName.str() << "/" << t->Font->FontHeight << "/" << t->Font->Color;
    } else if (auto* p = dynamic_cast<TZEPointXY*>(e)) {
        out << "X=" << p->X << " Y=" << p->Y;
    } else if (auto* h = dynamic_cast<TZEHub*>(e)) {
        out << "OutCount=" << int(h->OutCount) << " Outputs=" << h->OnEvent.size();
    } else if (auto* d = dynamic_cast<TZEDebug*>(e)) {
        out << "Names=" << d->PointName1.str() << "," << d->PointName2.str() << "," << d->PointName3.str()
            << " Rows=" << d->Row1 << "," << d->Row2 << "," << d->Row3 << " Delay=" << d->Delay
            << " LogFormat=" << d->LogFormat.str();
    } else {
        out << "a class this test does not know";
    }
    return out.str();
}

// The descriptions are the schema's: a program whose element classes differ
// from fits (the runner's, taken first) has its links left out.
inline TSnapshot Take(const std::vector<TObject*>& elements, const TSchema& schema, kol::TBitmap* bitmap,
                      const std::vector<std::string>* fits) {
    TSnapshot s;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        TObject* e = elements[i];
        s.Classes.push_back(typeid(*e).name());
        s.Fields.push_back(FieldsOf(e));
        std::vector<TLinkEntry> links;
        if (i < schema.Elements.size() && (!fits || (i < fits->size() && (*fits)[i] == s.Classes.back())))
            for (const TLinkFieldInfo& f : schema.Elements[i].Class->LinkFields)
                for (std::uint16_t index = 0; TPointLink* link = f.Field(e, index); ++index)
                    links.push_back({f.Name + std::string("[") + std::to_string(index) + "]", link->Handler,
                                     link->Index, TargetPosition(elements, schema, link->Target)});
        s.Links.push_back(std::move(links));
    }
    // A program without a trace element has no debug window.
    for (int row = 0; DebugWindow.List && row < platformtest::ListRowCount(DebugWindow.List); ++row)
        s.DebugRows.push_back(platformtest::ListCellText(DebugWindow.List, row, 0));
    if (bitmap) {
        s.Width = bitmap->Width();
        s.Height = bitmap->Height();
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) s.Pixels.push_back(bitmap->Pixels(x, y));
    }
    return s;
}

// Builds a program, runs it as the main block does until its first
// show, takes what it shows and frees it again, debug window included.
template <class TProgram>
TSnapshot RunToFirstShow(const TSchema& schema, std::function<TProgram*()> build,
                         std::function<std::vector<TObject*>(TProgram*)> elements,
                         std::function<TZEPaintBoxVCL*(TProgram*)> paintBox,
                         const std::vector<std::string>* fits = nullptr) {
    if (!AppMainForm) zeSimpleForm_Startup();
    TProgram* program = build();
    platformtest::Later([] { platformtest::QuitLoop(); }, 300);
    program->MainForm->Run();
    EXPECT_TRUE(program->MainForm->Shown);
    TZEPaintBoxVCL* box = paintBox ? paintBox(program) : nullptr;
    TSnapshot s = Take(elements(program), schema, box ? box->bitmap : nullptr, fits);
    // Muted first, as the close sequence mutes it: the main form's window
    // loses the focus as it goes, after the elements its outputs reach.
    MuteDispatch();
    delete program;
    delete DebugWindow.DebugForm;  // the next program opens a fresh one
    return s;
}

}  // namespace schematest
