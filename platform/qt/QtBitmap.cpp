// Bitmaps of the object library over QImage.
#include "platform/qt/Backend.h"
#include "platform/qt/QtPrivate.h"

#include <cstdlib>
#include <limits>

struct NativeSurface {
    QImage image;
    QPainter painter;
    HDC dc = 0;
};

namespace qtbackend {

namespace {

// A painter per surface for its whole life: beginning one costs about as
// much as clearing the picture.
// The picture's memory is asked for here, so that a size the process cannot
// have leaves the bitmap empty quietly, where the toolkit would warn.
QImage NewPicture(int width, int height) {
    std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4;
    if (bytesPerLine >
        static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()) / static_cast<std::size_t>(height))
        return {};
    void* pixels = std::malloc(bytesPerLine * static_cast<std::size_t>(height));
    if (!pixels) return {};
    QImage image(
        static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
        [](void* p) { std::free(p); }, pixels);
    if (image.isNull()) std::free(pixels);
    return image;
}

void Begin(BitmapSurface* surface, int width, int height) {
    if (width > 0 && height > 0) surface->image = NewPicture(width, height);
    if (!surface->image.isNull() && width > 0 && height > 0) {
        surface->image.fill(Qt::white);
        surface->painter.begin(&surface->image);
        SetDCPainter(surface->dc, &surface->painter);
    } else {
        surface->image = QImage();
        SetDCPainter(surface->dc, nullptr);
    }
}

}  // namespace

BitmapSurface* CreateBitmapSurface(int width, int height) {
    auto* surface = new BitmapSurface;
    surface->dc = CreatePainterDC(nullptr);
    Begin(surface, width, height);
    return surface;
}

void ResizeBitmapSurface(BitmapSurface* surface, int width, int height) {
    if (surface->painter.isActive()) surface->painter.end();
    Begin(surface, width, height);
}

void DestroyBitmapSurface(BitmapSurface* surface) {
    if (!surface) return;
    if (surface->painter.isActive()) surface->painter.end();
    DestroyDC(surface->dc);
    delete surface;
}

HDC BitmapSurfaceDC(BitmapSurface* surface) { return surface->dc; }

bool BitmapSurfaceHasPicture(const BitmapSurface* surface) { return !surface->image.isNull(); }

void DrawBitmapSurface(const BitmapSurface* surface, HDC target, int x, int y) {
    QPainter* painter = PainterOf(target);
    if (painter && !surface->image.isNull()) painter->drawImage(x, y, surface->image);
}

DWORD BitmapSurfacePixel(const BitmapSurface* surface, int x, int y) {
    if (!surface->image.valid(x, y)) return 0;
    return ColorRefFromColor(QColor::fromRgb(surface->image.pixel(x, y)));
}

}  // namespace qtbackend
