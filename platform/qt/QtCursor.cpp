// The class library's cursor numbers over the toolkit's pointer shapes.
#include <QApplication>
#include <QCursor>

#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"
#include "platform/vcl/Controls.h"

namespace qtbackend {
namespace {

// The standard cursors, crArrow (-2) down to crSizeAll (-22). A number
// above 0 names a cursor that a program adds to the screen's list; none is
// added here, and the screen gives its default cursor, the arrow, for them.
Qt::CursorShape ShapeOf(int cursor) {
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

bool screenCursorSet = false;

}  // namespace

void SetWidgetCursor(Widget* widget, int cursor) {
    if (cursor == crDefault)
        widget->unsetCursor();
    else
        widget->setCursor(ShapeOf(cursor));
}

void SetScreenCursor(int cursor) {
    if (!qApp) return;
    if (cursor == crDefault) {
        if (screenCursorSet) QApplication::restoreOverrideCursor();
        screenCursorSet = false;
    } else if (screenCursorSet) {
        QApplication::changeOverrideCursor(ShapeOf(cursor));
    } else {
        QApplication::setOverrideCursor(ShapeOf(cursor));
        screenCursorSet = true;
    }
}

}  // namespace qtbackend
