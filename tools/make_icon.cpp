// Draws the program's icon "ZELM" (a white Z on a blue rounded square) at
// the given sizes, 32-bit colour with alpha, one PNG per size.
//   make_icon OUTPUT-DIRECTORY SIZE...
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);  // drawn on a 48 by 48 grid

    QPainterPath square;
    square.addRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    QLinearGradient sky(0, 2, 0, 46);
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(1, QColor(0x1F, 0x4E, 0x9A));
    painter.fillPath(square, sky);

    QPolygonF z;
    z << QPointF(12, 11) << QPointF(36, 11) << QPointF(36, 17) << QPointF(20, 31) << QPointF(36, 31)
      << QPointF(36, 37) << QPointF(12, 37) << QPointF(12, 31) << QPointF(28, 17) << QPointF(12, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(z);

    // A red stroke under the letter, as in the program's own picture.
    painter.setBrush(QColor(0xE0, 0x30, 0x30));
    painter.drawRoundedRect(QRectF(12, 39, 24, 3), 1.5, 1.5);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon OUTPUT-DIRECTORY SIZE...\n");
        return 2;
    }
    QDir().mkpath(argv[1]);
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        QString path = QString("%1/%2.png").arg(argv[1]).arg(size);
        if (size <= 0 || !Draw(size).save(path, "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
