// A picture of Graphviz's SVG read back as XML: its nodes, edges and
// clusters with their titles, texts and the places of their shapes.
#pragma once

#include <string>
#include <vector>

namespace drawtest {

struct TPoint {
    double X = 0, Y = 0;
};

struct TBounds {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;

    void Add(TPoint p);
    bool Contains(const TBounds& other) const;
    bool Overlaps(const TBounds& other) const;
};

struct TSvgText {
    std::string Text;
    TPoint At;  // the start of its baseline, or its middle when centred
};

struct TSvgGroup {
    std::string Title;
    std::vector<TSvgText> Texts;  // in file order
    TBounds Bounds;               // of every shape in the group
    // Edges: the line and its arrowhead.
    TPoint LineStart, LineEnd;
    std::string Dashes;  // the line's stroke-dasharray, empty when solid
    std::string Stroke;
    TBounds Arrow;
    TPoint ArrowTip;  // the arrowhead's point that lies farthest along the line

    const TSvgText* FindText(const std::string& text) const;
    bool HasText(const std::string& text) const { return FindText(text) != nullptr; }
};

struct TSvgPicture {
    std::vector<TSvgGroup> Nodes, Edges, Clusters;
    std::string Error;  // the XML reader's, when the file is not well-formed

    const TSvgGroup* Node(const std::string& title) const;
};

TSvgPicture ReadSvg(const std::string& svg);

}  // namespace drawtest
