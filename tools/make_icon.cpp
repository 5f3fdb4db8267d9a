// Draws the program's icon "ZELM" (a white Z on a blue rounded square) at
// the given sizes, 32-bit colour with alpha, one PNG per size; "svg" as a
// size writes the same drawing as scalable.svg.
//   make_icon OUTPUT-DIRECTORY SIZE|svg...
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The shapes, on a 48 by 48 grid, shared by both drawings so that they
// cannot drift apart.
const QRectF Square(2, 2, 44, 44);
constexpr qreal SquareRadius = 9;
const QColor SkyTop(0x4A, 0x90, 0xD9), SkyBottom(0x1F, 0x4E, 0x9A);
// The outline in one round: the top bar, down the diagonal to (20, 31), the bottom bar, and back
// up the diagonal to (28, 17). The order of the points is the shape. Both drawings join the last
// point to the first, so no closing point is listed.
const QPointF Letter[] = {{12, 11}, {36, 11}, {36, 17}, {20, 31}, {36, 31},
                          {36, 37}, {12, 37}, {12, 31}, {28, 17}, {12, 17}};
// A red stroke under the letter, as in the program's own picture.
const QRectF Stroke(12, 39, 24, 3);
// Half the stroke's height of 3, which makes its ends half circles.
constexpr qreal StrokeRadius = 1.5;
const QColor StrokeColor(0xE0, 0x30, 0x30);

QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this the corners outside the rounded
    // square would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the shapes are drawn in grid units. At size 96 the factor is 2, so the square
    // starts at pixel 4 and is 88 pixels wide. Dividing by an integer 48 would give 0 for sizes
    // below 48.
    painter.scale(size / 48.0, size / 48.0);

    QPainterPath square;
    square.addRoundedRect(Square, SquareRadius, SquareRadius);
    QLinearGradient sky(0, Square.top(), 0, Square.bottom());
    sky.setColorAt(0, SkyTop);
    sky.setColorAt(1, SkyBottom);
    painter.fillPath(square, sky);

    // The default pen would draw an outline round the letter and the stroke, which the SVG shapes
    // do not have.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(Letter, static_cast<int>(std::size(Letter)));

    painter.setBrush(StrokeColor);
    painter.drawRoundedRect(Stroke, StrokeRadius, StrokeRadius);
    return image;
}

// One arg call fills both places of %5, so the corners are equally round in both directions. Each
// call replaces the lowest number left, so the calls must keep the order of the markers.
QString RoundedRect(const QRectF& r, qreal radius, const QString& fill) {
    return QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ry=\"%5\" fill=\"%6\"/>\n")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(radius)
        .arg(fill);
}

QByteArray Svg() {
    QString points;
    for (const QPointF& p : Letter) points += QString("%1%2,%3").arg(points.isEmpty() ? "" : " ").arg(p.x()).arg(p.y());
    QString svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
        "  <defs>\n" +
        QString(
            "    <linearGradient id=\"sky\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%1\" x2=\"0\" y2=\"%2\">\n")
            .arg(Square.top())
            .arg(Square.bottom()) +
        QString("      <stop offset=\"0\" stop-color=\"%1\"/>\n").arg(SkyTop.name()) +
        QString("      <stop offset=\"1\" stop-color=\"%1\"/>\n").arg(SkyBottom.name()) +
        "    </linearGradient>\n"
        "  </defs>\n" +
        RoundedRect(Square, SquareRadius, "url(#sky)") +
        QString("  <polygon points=\"%1\" fill=\"#ffffff\"/>\n").arg(points) +
        RoundedRect(Stroke, StrokeRadius, StrokeColor.name()) + "</svg>\n";
    return svg.toUtf8();
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The flush is part of the result because QFile buffers what it is given: an error such as a
    // full disk may show only when the buffer is written out.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon OUTPUT-DIRECTORY SIZE|svg...\n");
        return 2;
    }
    QDir().mkpath(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool svg = std::strcmp(argv[i], "svg") == 0;
        int size = svg ? 0 : std::atoi(argv[i]);
        QString path = svg ? QString("%1/scalable.svg").arg(argv[1]) : QString("%1/%2.png").arg(argv[1]).arg(size);
        // atoi gives 0 for text that is no number, and size > 0 turns that and negative sizes into
        // a failure before anything is drawn: "abc" is reported as a 0.png that cannot be written.
        bool written = svg ? Write(path, Svg()) : size > 0 && Draw(size).save(path, "PNG");
        if (!written) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
