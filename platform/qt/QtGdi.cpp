#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Layer.h"
#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/User.h"

namespace qtbackend {
namespace {

// Stock objects have handles of their own range, below the created ones.
constexpr HGDIOBJ StockBase = 0x3FFFFF00;
constexpr int StockCount = DEFAULT_GUI_FONT + 1;

// What a device context has selected; the painter is set from it on every
// figure and text, so the painter's own state never decides.
struct Selection {
    HGDIOBJ pen = StockBase + BLACK_PEN;
    HGDIOBJ brush = StockBase + WHITE_BRUSH;
    HGDIOBJ font = StockBase + SYSTEM_FONT;
    int bkMode = OPAQUE;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
};

// The picture that one device context of a window draws, shown over the
// window's own painting at its next paint.
struct WindowLayer {
    QImage image;
    QPainter painter;
};

struct DeviceContext {
    QPainter* painter;
    HWND window;
    int dpiX, dpiY;
    bool fromGetDC;
    QPoint origin;
    struct Saved {
        QPoint origin;
        Selection selection;
    };
    // The painter keeps the rest of each saved state.
    std::vector<Saved> saved;
    Selection selection = {};
    std::shared_ptr<WindowLayer> layer = {};  // GetDC of a window
    // The text colour as a pen, made again only when the colour changes.
    QPen textPen = {};
    COLORREF textPenColor = CLR_INVALID;
};

struct FontData {
    QFont font;
    int ascent, descent;
    BYTE charSet;
};

struct GdiObject {
    enum Kind { Brush, Pen, Font } kind;
    COLORREF color;
    int style = 0;  // pens: PS_*; brushes: 0 solid, 1 hollow
    int width = 0;
    // Made on first use: a brush that only fills rectangles never needs one.
    QPen pen = {};
    QBrush brush = {};
    bool made = false;
    std::shared_ptr<const FontData> font = {};
};

HandleTable<DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext> table;
    return table;
}

// Object handles share no numbers with device contexts: they start high.
HandleTable<GdiObject>& GdiObjects() {
    static HandleTable<GdiObject> table;
    return table;
}
constexpr HGDIOBJ ObjectBase = 0x40000000;

// Pens and brushes deleted while selected: as on Windows they draw on until
// no device context holds them (a saved state counts), then go.
std::vector<HGDIOBJ>& DoomedObjects() {
    static std::vector<HGDIOBJ> objects;
    return objects;
}

bool Holds(const Selection& selection, HGDIOBJ object) {
    return selection.pen == object || selection.brush == object || selection.font == object;
}

// Whether a device context holds the object, selected or in a saved state.
bool IsHeld(HGDIOBJ object) {
    return DeviceContexts().Any([&](const DeviceContext& context) {
        if (Holds(context.selection, object)) return true;
        for (const DeviceContext::Saved& saved : context.saved)
            if (Holds(saved.selection, object)) return true;
        return false;
    });
}

void DeleteReleasedObjects();

int screenDpiX = -1;
int screenDpiY = -1;

bool IsStock(HGDIOBJ object) { return object >= StockBase && object < StockBase + StockCount; }

// Character cell metrics of a toolkit font, for placing text by its top.
std::shared_ptr<const FontData> MakeFontData(const QFont& font, BYTE charSet) {
    QFontMetrics metrics(font);
    return std::make_shared<const FontData>(FontData{font, metrics.ascent(), metrics.descent(), charSet});
}

QFont FontFromLogFont(const LOGFONTA& lf) {
    QFont font;
    std::size_t faceLength = strnlen(lf.lfFaceName, LF_FACESIZE);
    if (faceLength > 0) {
        std::string face = CodePageToUtf8(std::string_view(lf.lfFaceName, faceLength), AnsiCodePage);
        font.setFamily(QString::fromStdString(face));
    }
    LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    constexpr int MaxPixels = 0x7FFF;
    if (lf.lfHeight < 0) {
        // The character height is the em size.
        font.setPixelSize(static_cast<int>(std::min<std::int64_t>(-static_cast<std::int64_t>(lf.lfHeight), MaxPixels)));
    } else {
        // The cell height is ascent plus descent: scale the em size to it.
        constexpr int Reference = 100;
        LONG cell = lf.lfHeight == 0 ? 16 : std::min<LONG>(lf.lfHeight, MaxPixels);
        font.setPixelSize(Reference);
        QFontMetricsF metrics(font);
        qreal referenceCell = metrics.ascent() + metrics.descent();
        int pixels = referenceCell > 0 ? static_cast<int>(std::lround(cell * Reference / referenceCell)) : cell;
        font.setPixelSize(std::clamp(pixels, 1, MaxPixels));
    }
    return font;
}

// Stock objects exist from first use until the process ends.
GdiObject* StockObject(HGDIOBJ object) {
    if (!IsStock(object)) return nullptr;
    static std::array<std::unique_ptr<GdiObject>, StockCount> stock;
    int index = static_cast<int>(object - StockBase);
    if (!stock[index]) {
        auto brush = [](COLORREF color) { return GdiObject{GdiObject::Brush, color}; };
        auto pen = [](COLORREF color, int style) { return GdiObject{GdiObject::Pen, color, style, 0}; };
        GdiObject made{};
        switch (index) {
        case WHITE_BRUSH: made = brush(0xFFFFFF); break;
        case LTGRAY_BRUSH: made = brush(0xC0C0C0); break;
        case GRAY_BRUSH: made = brush(0x808080); break;
        case DKGRAY_BRUSH: made = brush(0x404040); break;
        case BLACK_BRUSH: made = brush(0x000000); break;
        case NULL_BRUSH: made = GdiObject{GdiObject::Brush, 0, 1}; break;
        case WHITE_PEN: made = pen(0xFFFFFF, PS_SOLID); break;
        case BLACK_PEN: made = pen(0x000000, PS_SOLID); break;
        case NULL_PEN: made = pen(0x000000, PS_NULL); break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case SYSTEM_FIXED_FONT:
        case DEFAULT_GUI_FONT: {
            // Fonts need the toolkit application; without it there are none.
            if (!HasApplication()) return nullptr;
            LOGFONTA lf;
            lf.lfCharSet = DEFAULT_CHARSET;
            if (index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT)
                std::strcpy(lf.lfFaceName, "Monospace");
            made = GdiObject{GdiObject::Font, 0};
            made.font = MakeFontData(FontFromLogFont(lf), DEFAULT_CHARSET);
            break;
        }
        default: return nullptr;
        }
        stock[index] = std::make_unique<GdiObject>(std::move(made));
    }
    return stock[index].get();
}

GdiObject* FindObject(HGDIOBJ object) {
    if (IsStock(object)) return StockObject(object);
    return object > ObjectBase ? GdiObjects().Find(object - ObjectBase) : nullptr;
}

void DeleteReleasedObjects() {
    auto& doomed = DoomedObjects();
    for (auto it = doomed.begin(); it != doomed.end();) {
        if (IsHeld(*it)) {
            ++it;
            continue;
        }
        GdiObjects().Remove(*it - ObjectBase);
        it = doomed.erase(it);
    }
}

// The selected object of a kind, or the stock default when the selected one
// has been deleted meanwhile.
GdiObject* Selected(HGDIOBJ object, GdiObject::Kind kind) {
    GdiObject* found = FindObject(object);
    if (found && found->kind == kind) return found;
    switch (kind) {
    case GdiObject::Pen: return StockObject(StockBase + BLACK_PEN);
    case GdiObject::Brush: return StockObject(StockBase + WHITE_BRUSH);
    default: return StockObject(StockBase + SYSTEM_FONT);
    }
}

bool IsNullPen(const GdiObject* pen) { return !pen || pen->style == PS_NULL; }
bool IsNullBrush(const GdiObject* brush) { return !brush || brush->style == 1; }

// Styled lines only at one pixel, as on Windows; wider ones are solid.
bool IsStyled(const GdiObject* pen) { return pen->width <= 1 && pen->style >= PS_DASH && pen->style <= PS_DASHDOTDOT; }

const QPen& PenOf(GdiObject* pen) {
    if (!pen->made) {
        // Wide pens are round at joints and ends.
        int width = pen->width <= 1 ? 1 : pen->width;
        pen->pen = QPen(QBrush(ColorFromColorRef(pen->color)), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (IsStyled(pen)) {
            // Windows' own lengths in pixels, on and off; flat ends keep a
            // dash to its length.
            QList<qreal> pattern;
            switch (pen->style) {
            case PS_DASH: pattern = {18, 6}; break;
            case PS_DOT: pattern = {3, 3}; break;
            case PS_DASHDOT: pattern = {9, 6, 3, 6}; break;
            default: pattern = {9, 3, 3, 3, 3, 3}; break;
            }
            pen->pen.setCapStyle(Qt::FlatCap);
            pen->pen.setDashPattern(pattern);
        }
        pen->made = true;
    }
    return pen->pen;
}

const QBrush& BrushOf(GdiObject* brush) {
    if (!brush->made) {
        brush->brush = QBrush(ColorFromColorRef(brush->color));
        brush->made = true;
    }
    return brush->brush;
}

// Windows whose paint event runs now, one entry per paint device context.
// Such a window draws its layers last itself.
struct Painting {
    HWND window;
    QPainter* painter;
};
std::vector<Painting>& PaintingWindows() {
    static std::vector<Painting> windows;
    return windows;
}

// The painter of the window's paint in progress, the innermost one; null
// when the window is not being painted.
QPainter* PainterOfPaint(HWND window) {
    auto& painting = PaintingWindows();
    for (auto it = painting.rbegin(); it != painting.rend(); ++it)
        if (it->window == window) return it->painter;
    return nullptr;
}

// Pictures of released window device contexts, waiting for their window's
// paint.
struct PendingLayer {
    HWND window;
    QImage image;
};
std::vector<PendingLayer>& PendingLayers() {
    static std::vector<PendingLayer> layers;
    return layers;
}

void DropLayers(HWND window) {
    auto& pending = PendingLayers();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const PendingLayer& l) { return l.window == window || !IsWindow(l.window); }),
                  pending.end());
}

// Set while a layer's own repaint runs: what that paint draws on other
// windows waits for their next paint, so that two windows that draw on each
// other from their paints cannot keep each other repainting.
bool flushingLayers = false;

int ScreenDpi(int overridden, qreal fromToolkit) {
    if (overridden >= 0) return overridden;
    return fromToolkit > 0 ? static_cast<int>(std::lround(fromToolkit)) : 96;
}

}  // namespace

HDC CreatePainterDC(QPainter* painter, HWND window, int dpiX, int dpiY) {
    HDC dc = DeviceContexts().Add({painter, window, dpiX, dpiY, false, {}, {}});
    if (window) PaintingWindows().push_back({window, painter});
    return dc;
}

void DestroyDC(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || context->fromGetDC) return;  // GetDC's are given back with ReleaseDC
    if (context->window) {
        auto& painting = PaintingWindows();
        auto it = std::find_if(painting.begin(), painting.end(),
                               [&](const Painting& p) { return p.window == context->window; });
        if (it != painting.end()) painting.erase(it);
    }
    DeviceContexts().Remove(dc);
    DeleteReleasedObjects();
}

void PaintWindowLayers(HWND window, QPainter& painter) {
    auto& pending = PendingLayers();
    bool any = std::any_of(pending.begin(), pending.end(), [&](const PendingLayer& l) { return l.window == window; });
    if (window == 0 || !any) return;
    // Over everything the paint left, whatever state it left the painter in.
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const PendingLayer& layer : pending)
        if (layer.window == window) painter.drawImage(0, 0, layer.image);
    painter.restore();
    DropLayers(window);
}

void SetDCPainter(HDC dc, QPainter* painter) {
    if (DeviceContext* context = DeviceContexts().Find(dc)) {
        context->painter = painter;
        context->origin = {};
        context->saved.clear();
        DeleteReleasedObjects();
    }
}

QPainter* PainterOf(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    return context ? context->painter : nullptr;
}

}  // namespace qtbackend

using namespace qtbackend;

namespace {

// Toolkit windows are painted only from their paint events. A window's
// device context therefore draws into a transparent layer of the window's
// size; once given back, the layer waits for the window's paint, which draws
// it over the window's own painting once, and ReleaseDC asks for that paint
// at once. A later paint of the window covers the drawing, as on Windows.
void RepaintForLayers(Widget* widget) {
    struct Flushing {
        Flushing() { flushingLayers = true; }
        ~Flushing() { flushingLayers = false; }
    } flushing;
    widget->repaint();
}

void ShowLayer(HWND window, QImage image) {
    Widget* widget = WidgetOfWindow(window);
    if (!widget || !widget->isVisible()) return;  // nothing shows on a hidden window
    // Given back inside the window's own paint: what it drew is part of that
    // paint, at this point of it, so that what the paint draws later (a paint
    // box's bitmap copy) covers it, as on Windows.
    if (QPainter* paint = PainterOfPaint(window); paint && paint->isActive()) {
        paint->save();
        paint->resetTransform();
        paint->setClipping(false);
        paint->setOpacity(1);
        paint->setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint->drawImage(0, 0, image);
        paint->restore();
        return;
    }
    PendingLayers().push_back({window, std::move(image)});
    auto& painting = PaintingWindows();
    if (flushingLayers) return;
    if (!painting.empty()) {
        // The toolkit does not repaint a window from inside another's paint.
        QTimer::singleShot(0, widget, [window] {
            if (Widget* w = WidgetOfWindow(window)) RepaintForLayers(w);
            DropLayers(window);
        });
        return;
    }
    RepaintForLayers(widget);
    DropLayers(window);  // a paint that did not happen does not carry them over
}

}  // namespace

HDC GetDC(HWND window) {
    if (window == 0) return DeviceContexts().Add({nullptr, 0, 0, 0, true, {}, {}});
    if (!IsWindow(window)) return 0;
    std::shared_ptr<WindowLayer> layer;
    QPainter* painter = nullptr;
    Widget* widget = WidgetOfWindow(window);
    if (widget && widget->width() > 0 && widget->height() > 0) {
        layer = std::make_shared<WindowLayer>();
        qreal ratio = widget->devicePixelRatioF();
        layer->image = QImage(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer->image.setDevicePixelRatio(ratio);
        layer->image.fill(Qt::transparent);
        if (layer->painter.begin(&layer->image)) painter = &layer->painter;
    }
    // A window without a toolkit window, or of no size, draws nothing.
    DeviceContext context{painter, window, 0, 0, true, {}, {}};
    context.layer = std::move(layer);
    return DeviceContexts().Add(std::move(context));
}

int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || !context->fromGetDC || context->window != window) return 0;
    std::shared_ptr<WindowLayer> layer = std::move(context->layer);
    DeviceContexts().Remove(dc);
    DeleteReleasedObjects();
    if (layer && layer->painter.isActive()) {
        layer->painter.end();
        ShowLayer(window, std::move(layer->image));
    }
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;
    QScreen* screen = HasApplication() ? QGuiApplication::primaryScreen() : nullptr;
    switch (index) {
    case LOGPIXELSX:
        return context->dpiX ? context->dpiX : ScreenDpi(screenDpiX, screen ? screen->logicalDotsPerInchX() : 0);
    case LOGPIXELSY:
        return context->dpiY ? context->dpiY : ScreenDpi(screenDpiY, screen ? screen->logicalDotsPerInchY() : 0);
    default: return 0;
    }
}

void SetScreenPixelsPerInch(int logPixelsX, int logPixelsY) {
    screenDpiX = logPixelsX;
    screenDpiY = logPixelsY;
}

HBRUSH CreateSolidBrush(COLORREF color) { return ObjectBase + GdiObjects().Add({GdiObject::Brush, color}); }

HPEN CreatePen(int style, int width, COLORREF color) {
    // As on Windows: the null style is the stock pen, an unknown one solid,
    // and a negative width its absolute value.
    if (style == PS_NULL) return StockBase + NULL_PEN;
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    width = width == INT_MIN ? INT_MAX : std::abs(width);
    return ObjectBase + GdiObjects().Add({GdiObject::Pen, color, style, width});
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= StockCount) return 0;
    HGDIOBJ object = StockBase + static_cast<HGDIOBJ>(index);
    return StockObject(object) ? object : 0;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font || !HasApplication()) return 0;
    GdiObject object{GdiObject::Font, 0};
    object.font = MakeFontData(FontFromLogFont(*font), font->lfCharSet);
    return ObjectBase + GdiObjects().Add(std::move(object));
}

BOOL DeleteObject(HGDIOBJ object) {
    if (IsStock(object)) return StockObject(object) ? TRUE : FALSE;  // stays
    if (object <= ObjectBase) return FALSE;
    GdiObject* found = GdiObjects().Find(object - ObjectBase);
    if (!found) return FALSE;
    auto& doomed = DoomedObjects();
    if (std::find(doomed.begin(), doomed.end(), object) != doomed.end()) return TRUE;
    if (found->kind != GdiObject::Font && IsHeld(object)) {
        doomed.push_back(object);
        return TRUE;
    }
    GdiObjects().Remove(object - ObjectBase);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = DeviceContexts().Find(dc);
    GdiObject* found = FindObject(object);
    if (!context || !found) return 0;
    HGDIOBJ* slot = found->kind == GdiObject::Pen     ? &context->selection.pen
                    : found->kind == GdiObject::Brush ? &context->selection.brush
                                                      : &context->selection.font;
    HGDIOBJ previous = *slot;
    *slot = object;
    DeleteReleasedObjects();
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;
    switch (type) {
    case OBJ_PEN: return context->selection.pen;
    case OBJ_BRUSH: return context->selection.brush;
    case OBJ_FONT: return context->selection.font;
    default: return 0;
    }
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = context->selection.bkMode;
    context->selection.bkMode = mode;
    return previous;
}

int GetBkMode(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    return context ? context->selection.bkMode : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->selection.textColor;
    context->selection.textColor = color;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    return context ? context->selection.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return CLR_INVALID;
    COLORREF previous = context->selection.bkColor;
    context->selection.bkColor = color;
    return previous;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return FALSE;
    QPainter* painter = context->painter;
    if (!painter) return TRUE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right == left || bottom == top) return TRUE;
    GdiObject* pen = Selected(context->selection.pen, GdiObject::Pen);
    GdiObject* brush = Selected(context->selection.brush, GdiObject::Brush);
    bool outlined = !IsNullPen(pen), filled = !IsNullBrush(brush);
    if (!outlined && !filled) return TRUE;
    // Windows draws corners of 1 or 2 pixels square.
    bool square = std::abs(static_cast<qreal>(width)) <= 2 || std::abs(static_cast<qreal>(height)) <= 2;
    qreal rx = square ? 0 : std::abs(static_cast<qreal>(width)) / 2;
    qreal ry = square ? 0 : std::abs(static_cast<qreal>(height)) / 2;
    qreal l = left, t = top, w = right - left, h = bottom - top;
    QRectF shape;
    if (!outlined) {
        // Without a pen GDI fills one pixel short on the right and bottom.
        shape = QRectF(l, t, w - 1, h - 1);
    } else if (pen->style == PS_INSIDEFRAME && pen->width > 1) {
        // The pen's outer edge on the bounding box.
        qreal half = pen->width / 2.0;
        shape = QRectF(l + half, t + half, std::max<qreal>(w - pen->width, 0), std::max<qreal>(h - pen->width, 0));
    } else {
        // Through the centres of the outermost pixels, the pen centred on it:
        // a one-pixel pen covers left to right - 1, a wider one reaches
        // half its width beyond. An even width has no centre pixel: Windows
        // gives the extra one to the left and top, so the line runs on the
        // pixels' left and top edges.
        qreal at = pen->width > 1 && pen->width % 2 == 0 ? 0 : 0.5;
        shape = QRectF(l + at, t + at, w - 1, h - 1);
    }
    bool line = shape.width() <= 0 || shape.height() <= 0;
    if (line && !outlined) return TRUE;  // without a pen GDI fills nothing of it
    // GDI draws figures without antialiasing.
    if (painter->testRenderHint(QPainter::Antialiasing)) painter->setRenderHint(QPainter::Antialiasing, false);
    auto draw = [&] {
        // A rectangle one pixel wide or high is a line, which Windows draws.
        // The toolkit puts a one-pixel point half a pixel off: fill it.
        if (shape.width() <= 0 && shape.height() <= 0 && pen->width <= 1)
            painter->fillRect(QRect(left, top, 1, 1), ColorFromColorRef(pen->color));
        else if (shape.width() <= 0 && shape.height() <= 0)
            painter->drawPoint(shape.topLeft());
        else if (line)
            painter->drawLine(shape.topLeft(), shape.bottomRight());
        else
            painter->drawRoundedRect(shape, rx, ry, Qt::AbsoluteSize);
    };
    bool styled = outlined && IsStyled(pen);
    if (styled && context->selection.bkMode == OPAQUE) {
        // The gaps between the dashes take the background colour.
        painter->setPen(QPen(ColorFromColorRef(context->selection.bkColor), 1, Qt::SolidLine, Qt::FlatCap));
        painter->setBrush(filled ? BrushOf(brush) : QBrush(Qt::NoBrush));
        draw();
        filled = false;
    }
    painter->setPen(outlined ? PenOf(pen) : QPen(Qt::NoPen));
    painter->setBrush(filled ? BrushOf(brush) : QBrush(Qt::NoBrush));
    draw();
    return TRUE;
}

namespace {

int CodePageOfCharSet(BYTE charSet) {
    switch (charSet) {
    case ANSI_CHARSET: return 1252;
    case SYMBOL_CHARSET: return 0;  // the bytes are the glyphs' own codes
    case SHIFTJIS_CHARSET: return 932;
    case HANGUL_CHARSET: return 949;
    case GB2312_CHARSET: return 936;
    case CHINESEBIG5_CHARSET: return 950;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case VIETNAMESE_CHARSET: return 1258;
    case HEBREW_CHARSET: return 1255;
    case ARABIC_CHARSET: return 1256;
    case BALTIC_CHARSET: return 1257;
    case RUSSIAN_CHARSET: return 1251;
    case THAI_CHARSET: return 874;
    case EASTEUROPE_CHARSET: return 1250;
    case OEM_CHARSET: return 866;  // the OEM page beside ANSI 1251
    default: return AnsiCodePage;
    }
}

bool IsMultiByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

// One character per byte of a single-byte code page, decoded once.
const std::array<char16_t, 256>& ByteTable(int codePage) {
    static std::vector<std::pair<int, std::unique_ptr<std::array<char16_t, 256>>>> tables;
    for (const auto& [page, table] : tables)
        if (page == codePage) return *table;
    auto table = std::make_unique<std::array<char16_t, 256>>();
    for (int b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        QString decoded = QString::fromStdString(CodePageToUtf8(std::string_view(&byte, 1), codePage));
        (*table)[b] = decoded.isEmpty() ? u'\uFFFD' : decoded.at(0).unicode();
    }
    tables.emplace_back(codePage, std::move(table));
    return *tables.back().second;
}

QString DecodeAnsi(const char* bytes, int length, BYTE charSet) {
    auto n = static_cast<std::size_t>(length);
    bool ascii = std::all_of(bytes, bytes + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    int codePage = CodePageOfCharSet(charSet);
    if (ascii || codePage == 0) return QString::fromLatin1(bytes, length);
    if (IsMultiByte(codePage)) return QString::fromStdString(CodePageToUtf8(std::string_view(bytes, n), codePage));
    const auto& table = ByteTable(codePage);
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) text[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || length < 0 || (!text && length > 0)) return FALSE;
    QPainter* painter = context->painter;
    if (!painter || length == 0) return TRUE;
    GdiObject* fontObject = Selected(context->selection.font, GdiObject::Font);
    if (!fontObject || !fontObject->font) return FALSE;
    const FontData& font = *fontObject->font;
    QString decoded = DecodeAnsi(text, length, font.charSet);
    // Setting an equal font still costs the painter a copy.
    if (painter->font() != font.font) painter->setFont(font.font);
    if (context->selection.bkMode == OPAQUE) {
        int advance = QFontMetrics(font.font).horizontalAdvance(decoded);
        painter->fillRect(QRect(x, y, advance, font.ascent + font.descent),
                          ColorFromColorRef(context->selection.bkColor));
    }
    if (context->textPenColor != context->selection.textColor) {
        context->textPen = QPen(ColorFromColorRef(context->selection.textColor));
        context->textPenColor = context->selection.textColor;
    }
    painter->setPen(context->textPen);
    painter->drawText(QPoint(x, y + font.ascent), decoded);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context || !size || length < 0 || (!text && length > 0)) return FALSE;
    GdiObject* fontObject = Selected(context->selection.font, GdiObject::Font);
    if (!fontObject || !fontObject->font) return FALSE;
    const FontData& font = *fontObject->font;
    size->cx = length == 0 ? 0 : QFontMetrics(font.font).horizontalAdvance(DecodeAnsi(text, length, font.charSet));
    size->cy = font.ascent + font.descent;
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = DeviceContexts().Find(dc);
    GdiObject* object = FindObject(brush);
    if (!context || !rect || !object || object->kind != GdiObject::Brush) return 0;
    if (IsNullBrush(object)) return 1;
    if (context->painter && rect->right > rect->left && rect->bottom > rect->top)
        context->painter->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                                   ColorFromColorRef(object->color));
    return 1;
}

int GdiObjectCount() { return static_cast<int>(GdiObjects().Count()); }

int SaveDC(HDC dc) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;
    if (context->painter) context->painter->save();
    context->saved.push_back({context->origin, context->selection});
    return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return FALSE;
    int depth = static_cast<int>(context->saved.size());
    int target = saved < 0 ? depth + saved + 1 : saved;  // the state to restore
    if (target < 1 || target > depth) return FALSE;
    while (static_cast<int>(context->saved.size()) >= target) {
        context->origin = context->saved.back().origin;
        context->selection = context->saved.back().selection;
        context->saved.pop_back();
        if (context->painter) context->painter->restore();
    }
    DeleteReleasedObjects();
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return FALSE;
    if (previous) *previous = {context->origin.x(), context->origin.y()};
    context->origin += QPoint(x, y);
    if (context->painter) context->painter->translate(x, y);
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = DeviceContexts().Find(dc);
    if (!context) return 0;  // ERROR
    if (context->painter)
        context->painter->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
    return 2;  // SIMPLEREGION
}
