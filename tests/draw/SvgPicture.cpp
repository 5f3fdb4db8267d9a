/*
 * Walks the SVG once from start to end with at most one group open: a g element of class node,
 * edge or cluster opens it, and the titles, texts and shapes met before its end tag are stored in
 * it. Points turns shape attributes into coordinates, which the bounds gather as the file writes
 * them, with no transform applied. An edge's path has to come before its arrowhead, because the
 * tip is measured from the line's end. Lookups return pointers into the picture, good only while
 * it lives and its lists stay unchanged.
 */
#include "tests/draw/SvgPicture.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace drawtest {

void TBounds::Add(TPoint p) {
    // The first point replaces the zeros the box starts with; otherwise a lone point (5, 7) would
    // give a box reaching back to the origin.
    if (Empty) {
        MinX = MaxX = p.X;
        MinY = MaxY = p.Y;
        Empty = false;
        return;
    }
    MinX = std::min(MinX, p.X);
    MaxX = std::max(MaxX, p.X);
    MinY = std::min(MinY, p.Y);
    MaxY = std::max(MaxY, p.Y);
}

// Shared edges count as inside, so a box contains itself. An empty box neither contains nor is
// contained.
bool TBounds::Contains(const TBounds& o) const {
    return !Empty && !o.Empty && MinX <= o.MinX && MinY <= o.MinY && o.MaxX <= MaxX && o.MaxY <= MaxY;
}

// Strict comparisons, so boxes that only touch, such as 0 to 10 and 10 to 20, do not overlap.
bool TBounds::Overlaps(const TBounds& o) const {
    return !Empty && !o.Empty && MinX < o.MaxX && o.MinX < MaxX && MinY < o.MaxY && o.MinY < MaxY;
}

const TSvgText* TSvgGroup::FindText(const std::string& text) const {
    for (const TSvgText& t : Texts)
        if (t.Text == text) return &t;
    return nullptr;
}

// Titles must match exactly, and the first of several equal ones wins.
const TSvgGroup* TSvgPicture::Node(const std::string& title) const {
    for (const TSvgGroup& n : Nodes)
        if (n.Title == title) return &n;
    return nullptr;
}

namespace {

// The coordinates in a points or path attribute, taken in pairs: path
// commands are letters, and numbers are separated by commas or blanks.
std::vector<TPoint> Points(const QString& attribute) {
    std::string text = attribute.toStdString();
    std::vector<double> numbers;
    const char* at = text.c_str();
    while (*at) {
        // A minus also starts a number, so numbers need no separator before it: M10,-5C3,4 gives
        // (10, -5) and (3, 4).
        if ((*at >= '0' && *at <= '9') || *at == '-' || *at == '.') {
            char* end = nullptr;
            numbers.push_back(std::strtod(at, &end));
            at = end;
        } else {
            ++at;
        }
    }
    std::vector<TPoint> points;
    // A number left without a partner is dropped. Writing i + 1 on the left avoids subtracting
    // from an unsigned size that may be 0.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
    return points;
}

}  // namespace

TSvgPicture ReadSvg(const std::string& svg) {
    TSvgPicture picture;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    // Points into one of the picture's lists. It stays valid because no group is added to a list
    // while another is open.
    TSvgGroup* group = nullptr;
    int depth = 0, groupDepth = -1;
    bool lineSeen = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // Compares the depth before lowering it, which is the depth the closing element had
            // when it started. Nested elements end at greater depths and leave the group open, and
            // -1 matches nothing.
            if (depth-- == groupDepth) {
                group = nullptr;
                groupDepth = -1;
            }
            continue;
        }
        if (!xml.isStartElement()) continue;
        ++depth;
        auto attr = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        QStringView name = xml.name();
        // A g inside an open group is not a group of its own; its shapes count towards the open
        // one. A g of another class opens nothing, so the groups within it are still found.
        if (name == u"g" && !group) {
            QString kind = attr("class");
            auto* list = kind == u"node"      ? &picture.Nodes
                         : kind == u"edge"    ? &picture.Edges
                         : kind == u"cluster" ? &picture.Clusters
                                              : nullptr;
            if (list) {
                group = &list->emplace_back();
                groupDepth = depth;
                lineSeen = false;
            }
            continue;
        }
        if (!group) continue;
        if (name == u"title" || name == u"text") {
            bool isTitle = name == u"title";
            // Read before the text, because reading the text moves the reader on from the start
            // tag that holds these attributes.
            TPoint at{attr("x").toDouble(), attr("y").toDouble()};
            // Reading the text consumes its end tag too.
            std::string text = xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
            --depth;
            if (isTitle)
                group->Title = text;
            else
                group->Texts.push_back({text, at});
            continue;
        }
        bool isPath = name == u"path";
        if (!isPath && name != u"polygon" && name != u"polyline") continue;
        std::vector<TPoint> points = Points(attr(isPath ? "d" : "points"));
        // A curve's control points are added too, so the bounds may reach beyond the line as
        // drawn.
        for (TPoint p : points) group->Bounds.Add(p);
        // Only the first path with points is the line; later ones just widen the bounds.
        if (isPath && !lineSeen && !points.empty()) {
            lineSeen = true;
            group->LineStart = points.front();
            group->LineEnd = points.back();
            group->Dashes = attr("stroke-dasharray").toStdString();
            group->Stroke = attr("stroke").toStdString();
        } else if (name == u"polygon" && lineSeen && !points.empty()) {
            // The line ends at the arrowhead's base; the tip is the point
            // of the head farthest from that end.
            TPoint base = group->LineEnd;
            // Below any squared distance, so the first point is always taken. From a base at (0,
            // 0), the points (0, -3), (10, 0) and (0, 3) give 9, 100 and 9, and the tip is (10,
            // 0).
            double farthest = -1;
            for (TPoint p : points) {
                group->Arrow.Add(p);
                double d = (p.X - base.X) * (p.X - base.X) + (p.Y - base.Y) * (p.Y - base.Y);
                if (d > farthest) {
                    farthest = d;
                    group->ArrowTip = p;
                }
            }
        }
    }
    // What was read before the error stays in the picture, so callers should look at Error before
    // trusting it.
    if (xml.hasError()) picture.Error = xml.errorString().toStdString();
    return picture;
}

}  // namespace drawtest
