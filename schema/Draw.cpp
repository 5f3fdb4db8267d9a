#include "schema/Draw.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32/CodePage.h"
#include "schema/StrongComponents.h"

// Last: Graphviz defines TRUE and FALSE as macros.
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

namespace {

constexpr char FontName[] = "DejaVu Sans";
constexpr char EventColor[] = "#333333";
constexpr char DataColor[] = "#2e7d32";
constexpr std::size_t MaxShownChars = 32;
// From this many boxes on, the layout gives up a little polish for time.
// The network simplex that places the boxes stops after a number of rounds
// in proportion to them (0.05 a box), and the crossings are reduced in a
// tenth of the rounds: each round walks the whole graph, so without a bound
// a wide fan of links takes rounds in proportion to its width, and time in
// its square. And the boxes are tables that Graphviz sizes by adding up.
constexpr std::size_t LargeSchema = 1000;
// Past this many boxes without links, those stand in one row in creation
// order instead of one column: placing boxes within a column costs time in
// the square of its height.
constexpr std::size_t MaxLooseColumn = 64;
// Graphviz keeps a rank in 16 bits: a path of boxes longer than this
// starts a new row.
constexpr std::size_t MaxRanks = 10000;

// ---- Labels ------------------------------------------------------------------------

// A schema's text shown as the same characters: Graphviz reads a backslash
// in any label as the start of an escape (\N, \G, \l...), so each is
// doubled; a control character, which would end the label (NUL), break a
// line or make the SVG ill-formed, is shown as its picture (U+2400 to
// U+241F, U+2421 for DEL).
std::string LabelText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char32_t picture = byte == 0x7F ? 0x2421 : 0x2400 + byte;
            out += static_cast<char>(0xE0 | (picture >> 12));
            out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (picture & 0x3F));
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

// An attribute of an HTML-like label, taken as it is written.
std::string HtmlAttribute(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Text of an HTML-like label: its entities are read first, its escapes then.
std::string Html(std::string_view utf8) { return HtmlAttribute(LabelText(utf8)); }

// The program's 8-bit text as UTF-8, cut short so that a long value does not
// widen its box past reading.
std::string ShownText(const AnsiString& text) {
    std::string_view bytes = text.view();
    bool cut = bytes.size() > MaxShownChars;  // one byte a character in the code page
    std::string out = CodePageToUtf8(bytes.substr(0, cut ? MaxShownChars - 1 : bytes.size()), AnsiCodePage);
    return cut ? out + "\u2026" : out;
}

std::string FontText(const TFontRec& f) {
    std::string out = ShownText(f.Name) + ", " + std::to_string(f.Size) + " pt";
    static const char* const styles[] = {"bold", "italic", "underline", "strike-out"};
    for (int bit = 0; bit < 4; ++bit)
        if (f.Style & (1 << bit)) (out += ", ") += styles[bit];
    if (f.Style >> 4) out += ", style " + std::to_string(f.Style);
    return out + ", " + ColorText(f.Color) + ", charset " + std::to_string(f.CharSet);
}

bool SameFont(const TFontRec& a, const TFontRec& b) {
    return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style && a.Color == b.Color && a.CharSet == b.CharSet;
}

bool IsDefault(const TPropertyInfo& p, const TPropValue& v) {
    switch (p.Type) {
    case TPropType::String:
    case TPropType::Icon: return v.Str == p.Default.Str;
    case TPropType::Font: return SameFont(v.Font, p.Default.Font);
    default: return v.Int == p.Default.Int;
    }
}

std::string ValueText(TPropType type, const TPropValue& v) {
    switch (type) {
    case TPropType::Integer:
    case TPropType::Byte: return std::to_string(v.Int);
    case TPropType::Boolean: return v.Int ? "true" : "false";
    case TPropType::String:
    case TPropType::Icon: return "\"" + ShownText(v.Str) + "\"";
    case TPropType::Color: return ColorText(v.Int);
    case TPropType::Font: return FontText(v.Font);
    }
    return {};
}

// ---- Boxes -------------------------------------------------------------------------

struct TPort {
    std::string Id;    // for Graphviz
    std::string Text;  // the port's name in the schema
    TLinkKind Kind;
};

// The ports of one element that links use, each side in its class's order.
struct TBoxPorts {
    std::set<std::pair<std::size_t, std::uint16_t>> Fields;  // (link field, index)
    std::set<std::size_t> Handlers;
};

std::string FieldPortId(const TLinkFieldInfo& field, std::uint16_t index) {
    return field.CountProperty ? std::string(field.Name) + "[" + std::to_string(index) + "]" : field.Name;
}

// A class may name a link field and a handler alike; the handler's port
// then gets a mark, as Graphviz finds ports by name.
std::string HandlerPortId(const TElementClass& c, const THandlerInfo& handler) {
    return c.FindLinkField(handler.Name) ? std::string(handler.Name) + "'" : handler.Name;
}

std::string PortCell(const TPort* port, std::size_t rows, const char* align) {
    std::string span = rows > 1 ? " ROWSPAN=\"" + std::to_string(rows) + "\"" : "";
    if (!port) return "<TD" + span + " BGCOLOR=\"white\"></TD>";
    const char* fill = port->Kind == TLinkKind::Data ? "#e4f2e4" : "#fff4d6";
    return "<TD PORT=\"" + HtmlAttribute(port->Id) + "\"" + span + " ALIGN=\"" + align + "\" BGCOLOR=\"" + fill +
           "\">" + Html(port->Text) + "</TD>";
}

// Handlers on the left, where links arrive; link fields on the right, where
// they leave. The shorter side's last cell fills the rows the other needs. A
// port cell on the box's edge takes links from that side; a bare strip
// below keeps the bottom cells from taking them from underneath.
std::string PortRows(const std::vector<TPort>& handlers, const std::vector<TPort>& fields) {
    std::size_t rows = std::max(handlers.size(), fields.size());
    std::string out;
    auto cell = [rows](const std::vector<TPort>& side, std::size_t row, const char* align) -> std::string {
        if (side.empty()) return row == 0 ? PortCell(nullptr, rows, align) : "";
        if (row + 1 < side.size()) return PortCell(&side[row], 1, align);
        if (row + 1 == side.size()) return PortCell(&side[row], rows - row, align);
        return "";
    };
    for (std::size_t row = 0; row < rows; ++row)
        out += "<TR>" + cell(handlers, row, "LEFT") + cell(fields, row, "RIGHT") + "</TR>";
    return out + "<TR><TD COLSPAN=\"2\" BORDER=\"0\" CELLPADDING=\"0\" HEIGHT=\"2\"></TD></TR>";
}

// Graphviz sizes a table of several rows and several columns by laying out
// two graphs of its own, a table of one row or one column by adding up its
// cells. In a large schema every table is of the second kind: the box one
// column, its ports one row of a column a side.
std::string PortColumns(const std::vector<TPort>& handlers, const std::vector<TPort>& fields) {
    auto side = [](const std::vector<TPort>& ports, const char* align) -> std::string {
        if (ports.empty()) return PortCell(nullptr, 1, align);
        if (ports.size() == 1) return PortCell(&ports[0], 1, align);
        std::string out =
            "<TD BORDER=\"0\" CELLPADDING=\"0\"><TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" "
            "CELLPADDING=\"4\">";
        for (const TPort& port : ports) out += "<TR>" + PortCell(&port, 1, align) + "</TR>";
        return out + "</TABLE></TD>";
    };
    return "<TR><TD BORDER=\"0\" CELLPADDING=\"0\"><TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" "
           "CELLPADDING=\"4\"><TR>" +
           side(handlers, "LEFT") + side(fields, "RIGHT") +
           "</TR></TABLE></TD></TR><TR><TD BORDER=\"0\" CELLPADDING=\"0\" HEIGHT=\"2\"></TD></TR>";
}

// The title: the element's name, its place in creation order and its class.
std::string BoxLabel(const TSchemaElement& e, std::size_t place, const TBoxPorts& used, bool large) {
    const char* span = large ? "" : " COLSPAN=\"2\"";
    const TElementClass& c = *e.Class;
    const char* fill = c.Creation == TCreateKind::Plain ? "#e8e8e8" : "#c9dcf2";
    std::string out = "<TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"4\">";
    out += "<TR><TD" + std::string(span) + " BGCOLOR=\"" + fill + "\"><B>" + Html(e.Name) +
           "</B><BR/><FONT POINT-SIZE=\"9\">#" + std::to_string(place) + " \u00B7 " + Html(c.Name) +
           "</FONT></TD></TR>";
    std::string values;
    for (std::size_t i = 0; i < c.Properties.size(); ++i) {
        const TPropertyInfo& p = c.Properties[i];
        if (IsDefault(p, e.Values[i])) continue;
        values += Html(std::string(p.Name) + " = " + ValueText(p.Type, e.Values[i])) + "<BR ALIGN=\"LEFT\"/>";
    }
    if (!values.empty())
        out += "<TR><TD" + std::string(span) + " ALIGN=\"LEFT\" BGCOLOR=\"white\"><FONT POINT-SIZE=\"9\">" + values +
               "</FONT></TD></TR>";
    std::vector<TPort> handlers, fields;
    for (std::size_t h : used.Handlers) {
        const THandlerInfo& handler = c.Handlers[h];
        handlers.push_back({HandlerPortId(c, handler), handler.Name, handler.Kind});
    }
    for (auto [f, index] : used.Fields) {
        std::string id = FieldPortId(c.LinkFields[f], index);
        fields.push_back({id, id, c.LinkFields[f].Kind});
    }
    if (!handlers.empty() || !fields.empty()) out += large ? PortColumns(handlers, fields) : PortRows(handlers, fields);
    return out + "</TABLE>";
}

// ---- Graphviz ----------------------------------------------------------------------

char* Chars(const std::string& s) { return const_cast<char*>(s.c_str()); }
char* Chars(const char* s) { return const_cast<char*>(s); }

void Set(void* object, const char* name, const std::string& value) {
    agsafeset(object, Chars(name), Chars(value), Chars(""));
}

// Graphviz tells an HTML-like label from text by how its string was made.
// Only these have their entities read back when they are written as SVG.
void SetHtml(void* object, const char* name, const std::string& html) {
    Agraph_t* root = agroot(object);
    char* value = agstrdup_html(root, Chars(html));
    agsafeset(object, Chars(name), value, Chars(""));
    agstrfree(root, value);
}

// Graphviz's own complaints, kept for the caller instead of printed.
std::string* ErrorSink = nullptr;
int KeepError(char* message) {
    if (ErrorSink) *ErrorSink += message;
    return 0;
}

class TErrorCapture {
public:
    explicit TErrorCapture(std::string& sink)
        : previousSink_(std::exchange(ErrorSink, &sink)),
          previousLevel_(agseterr(AGERR)),
          previousHandler_(agseterrf(&KeepError)) {}
    ~TErrorCapture() {
        agseterrf(previousHandler_);
        agseterr(previousLevel_);
        ErrorSink = previousSink_;
    }
    TErrorCapture(const TErrorCapture&) = delete;
    TErrorCapture& operator=(const TErrorCapture&) = delete;

private:
    std::string* previousSink_;
    agerrlevel_t previousLevel_;
    agusererrf previousHandler_;
};

// One Graphviz context for the life of the process: its Pango plugin keeps
// a pointer to the name of the last font it measured, which belongs to the
// context, so freeing a context leaves the next drawing reading freed memory.
GVC_t* Context() {
    static GVC_t* const gvc = gvContext();
    return gvc;
}

// The order that ranks the boxes: event links, and the data links' orders
// that no path already contradicts. Whether a path leads from one box to
// another is answered from a topological order of the event loops' parts
// that each new edge repairs between its ends only (Pearce and Kelly), so
// that a chain of any length is not walked again for every link.
class TRankOrder {
public:
    using TEdge = std::pair<std::size_t, std::size_t>;

    // Starts from the order a depth-first walk over all the edges gives,
    // so that edges which close no loop need no repair.
    TRankOrder(std::size_t boxes, const std::vector<TEdge>& events, const std::vector<TEdge>& orders) : part_(boxes) {
        FindParts(boxes, events);
        std::size_t parts = out_.size();
        std::vector<std::vector<std::size_t>> all(parts);
        for (const std::vector<TEdge>* list : {&events, &orders})
            for (auto [from, to] : *list)
                if (part_[from] != part_[to]) all[part_[from]].push_back(part_[to]);
        place_.assign(parts, 0);
        std::size_t next = parts;
        std::vector<bool> seen(parts);
        std::vector<std::pair<std::size_t, std::size_t>> stack;  // (part, next edge)
        for (std::size_t root = 0; root < parts; ++root) {
            if (seen[root]) continue;
            seen[root] = true;
            stack.push_back({root, 0});
            while (!stack.empty()) {
                auto& [at, edge] = stack.back();
                if (edge < all[at].size()) {
                    std::size_t to = all[at][edge++];
                    if (!seen[to]) {
                        seen[to] = true;
                        stack.push_back({to, 0});
                    }
                } else {
                    place_[at] = --next;
                    stack.pop_back();
                }
            }
        }
        mark_.assign(parts, false);
        for (auto [from, to] : events) Add(part_[from], part_[to]);
    }

    // Adds the edge unless `to` already leads to `from`.
    bool AddUnlessReached(std::size_t from, std::size_t to) { return Add(part_[from], part_[to]); }

    // The parts of boxes, an event loop's boxes one part, and their places
    // in an order that every edge added so far follows.
    std::size_t Parts() const { return place_.size(); }
    std::size_t PartOf(std::size_t box) const { return part_[box]; }
    std::size_t Place(std::size_t part) const { return place_[part]; }

private:
    // Strongly connected parts of the event links, each a single place in
    // the order.
    void FindParts(std::size_t boxes, const std::vector<TEdge>& events) {
        std::vector<std::vector<std::uint32_t>> next(boxes);
        for (auto [from, to] : events) next[from].push_back(static_cast<std::uint32_t>(to));
        TComponents parts = StrongComponents(next);
        part_.assign(parts.Of.begin(), parts.Of.end());
        out_.resize(parts.Count);
        in_.resize(parts.Count);
    }

    // The parts reached from `start` along `edges` whose places lie
    // strictly between the bounds; stops early, giving false, at `stop`.
    bool Walk(std::size_t start, const std::vector<std::vector<std::size_t>>& edges, std::size_t lower,
              std::size_t upper, std::size_t stop, std::vector<std::size_t>& found) {
        std::vector<std::size_t> stack{start};
        mark_[start] = true;
        found.push_back(start);
        while (!stack.empty()) {
            std::size_t at = stack.back();
            stack.pop_back();
            for (std::size_t to : edges[at]) {
                if (to == stop) return false;
                if (mark_[to] || place_[to] <= lower || place_[to] >= upper) continue;
                mark_[to] = true;
                found.push_back(to);
                stack.push_back(to);
            }
        }
        return true;
    }

    bool Add(std::size_t from, std::size_t to) {
        if (from == to) return false;
        if (place_[from] > place_[to]) {
            std::size_t lower = place_[to], upper = place_[from];
            std::vector<std::size_t> ahead, behind;
            bool open = Walk(to, out_, lower, upper, from, ahead);
            if (open) Walk(from, in_, lower, upper + 1, to, behind);
            for (std::size_t p : ahead) mark_[p] = false;
            for (std::size_t p : behind) mark_[p] = false;
            if (!open) return false;
            // What leads to `from` goes first, then what `to` leads to, in
            // the places both held, each keeping its own order.
            auto byPlace = [this](std::size_t a, std::size_t b) { return place_[a] < place_[b]; };
            std::sort(ahead.begin(), ahead.end(), byPlace);
            std::sort(behind.begin(), behind.end(), byPlace);
            std::vector<std::size_t> places;
            for (std::size_t p : behind) places.push_back(place_[p]);
            for (std::size_t p : ahead) places.push_back(place_[p]);
            std::sort(places.begin(), places.end());
            std::size_t slot = 0;
            for (std::size_t p : behind) place_[p] = places[slot++];
            for (std::size_t p : ahead) place_[p] = places[slot++];
        }
        out_[from].push_back(to);
        in_[to].push_back(from);
        return true;
    }

    std::vector<std::size_t> part_;                   // of each box
    std::vector<std::vector<std::size_t>> out_, in_;  // between parts
    std::vector<std::size_t> place_;                  // of each part, in the order
    std::vector<bool> mark_;
};

Agraph_t* BuildGraph(const TSchema& schema) {
    Agraph_t* g = agopen(Chars(schema.Program), Agdirected, nullptr);
    Set(g, "rankdir", "LR");
    Set(g, "bgcolor", "white");
    Set(g, "pad", "0.2");
    Set(g, "nodesep", "0.3");
    Set(g, "ranksep", "0.6");
    // Ranks by one network simplex over the whole graph, frame included:
    // the same ranks for small schemas, and linear where the default
    // ranking grows with the square of a long chain.
    Set(g, "newrank", "true");
    if (schema.Elements.size() >= LargeSchema) {
        Set(g, "nslimit", "0.05");
        Set(g, "mclimit", "0.1");
    }
    Set(g, "fontname", FontName);
    Set(g, "fontsize", "14");
    Set(g, "labelloc", "t");
    SetHtml(g, "label", Html(schema.Program));
    // Boxes go into the file in creation order, over the lines.
    Set(g, "outputorder", "edgesfirst");
    agattr(g, AGNODE, Chars("shape"), Chars("plaintext"));
    agattr(g, AGNODE, Chars("margin"), Chars("0"));
    agattr(g, AGNODE, Chars("fontname"), Chars(FontName));
    agattr(g, AGNODE, Chars("fontsize"), Chars("10"));
    Agsym_t* label = agattr(g, AGNODE, Chars("label"), Chars("\\N"));
    agattr(g, AGEDGE, Chars("arrowsize"), Chars("0.7"));
    Agsym_t* tailport = agattr(g, AGEDGE, Chars("tailport"), Chars(""));
    Agsym_t* headport = agattr(g, AGEDGE, Chars("headport"), Chars(""));
    Agsym_t* style = agattr(g, AGEDGE, Chars("style"), Chars(""));
    Agsym_t* color = agattr(g, AGEDGE, Chars("color"), Chars(EventColor));
    Agsym_t* constraint = agattr(g, AGEDGE, Chars("constraint"), Chars("true"));

    const auto& elements = schema.Elements;
    std::vector<TBoxPorts> used(elements.size());
    for (const TSchemaLink& link : schema.Links) {
        const TElementClass& from = *elements[link.From].Class;
        const TElementClass& to = *elements[link.To].Class;
        used[link.From].Fields.insert({static_cast<std::size_t>(link.Field - from.LinkFields.data()), link.Index});
        used[link.To].Handlers.insert(static_cast<std::size_t>(link.Handler - to.Handlers.data()));
    }

    // Nodes in creation order; the main form and its windows in one cluster.
    std::vector<Agnode_t*> nodes;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Agnode_t* n = agnode(g, Chars(elements[i].Name), 1);
        char* html = agstrdup_html(g, Chars(BoxLabel(elements[i], i + 1, used[i], elements.size() >= LargeSchema)));
        agxset(n, label, html);
        agstrfree(g, html);
        nodes.push_back(n);
    }
    if (!elements.empty() && elements.front().Class->Creation == TCreateKind::MainForm) {
        const TSchemaElement& form = elements.front();
        Agraph_t* window = agsubg(g, Chars("cluster_" + form.Name), 1);
        std::string caption;
        if (const TPropertyInfo* p = form.Class->FindProperty("Caption"))
            caption = ShownText(form.Values[p - form.Class->Properties.data()].Str);
        SetHtml(window, "label", caption.empty() ? "window" : Html("window \u201C" + caption + "\u201D"));
        Set(window, "labeljust", "l");
        Set(window, "fontsize", "11");
        Set(window, "style", "rounded,filled");
        Set(window, "color", "#8fa8c8");
        Set(window, "fillcolor", "#f2f6fb");
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i].Class->Creation != TCreateKind::Plain) agsubnode(window, nodes[i], 1);
    }

    // Event links rank their ends left to right. A data link runs from the
    // value output on the provider's left to the data input on the puller's
    // right, so the puller is ranked before the provider, unless an event
    // path already leads from the provider to the puller (the paint box that
    // fires a drawing that pulls its bitmap): that order stays.
    // The edges that rank boxes, (from, to, edge), for wrapping long paths.
    std::vector<std::tuple<std::size_t, std::size_t, Agedge_t*>> ranking;
    std::vector<TRankOrder::TEdge> events, orders;
    std::vector<std::size_t> loose;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].Class->Creation == TCreateKind::Plain && used[i].Fields.empty() && used[i].Handlers.empty())
            loose.push_back(i);
    if (loose.size() > MaxLooseColumn)
        for (std::size_t i = 1; i < loose.size(); ++i) {
            Agedge_t* e = agedge(g, nodes[loose[i - 1]], nodes[loose[i]], nullptr, 1);
            agxset(e, style, Chars("invis"));
            events.push_back({loose[i - 1], loose[i]});
            ranking.emplace_back(loose[i - 1], loose[i], e);
        }

    for (const TSchemaLink& link : schema.Links)
        (link.Field->Kind == TLinkKind::Event ? events : orders).push_back({link.From, link.To});
    TRankOrder ranked(elements.size(), events, orders);
    for (const TSchemaLink& link : schema.Links) {
        if (link.Field->Kind != TLinkKind::Event) continue;
        Agedge_t* e = agedge(g, nodes[link.From], nodes[link.To], nullptr, 1);
        agxset(e, tailport, Chars(FieldPortId(*link.Field, link.Index)));
        agxset(e, headport, Chars(HandlerPortId(*elements[link.To].Class, *link.Handler)));
        ranking.emplace_back(link.From, link.To, e);
    }
    for (const TSchemaLink& link : schema.Links) {
        if (link.Field->Kind != TLinkKind::Data) continue;
        Agedge_t* e = agedge(g, nodes[link.To], nodes[link.From], nullptr, 1);
        agxset(e, tailport, Chars(HandlerPortId(*elements[link.To].Class, *link.Handler)));
        agxset(e, headport, Chars(FieldPortId(*link.Field, link.Index)));
        agxset(e, style, Chars("dashed"));
        agxset(e, color, Chars(DataColor));
        agxset(e, constraint, Chars("false"));
        if (ranked.AddUnlessReached(link.From, link.To)) {
            Agedge_t* order = agedge(g, nodes[link.From], nodes[link.To], nullptr, 1);
            agxset(order, style, Chars("invis"));
            ranking.emplace_back(link.From, link.To, order);
        }
    }

    // Each part's rank is the longest path of ranking edges to it; where
    // that reaches the bound, the part starts again at rank 0, the edges
    // that lead to it no longer ranking.
    std::vector<std::vector<std::pair<std::size_t, Agedge_t*>>> into(ranked.Parts());
    for (auto [from, to, e] : ranking)
        if (ranked.PartOf(from) != ranked.PartOf(to)) into[ranked.PartOf(to)].push_back({ranked.PartOf(from), e});
    std::vector<std::size_t> byPlace(ranked.Parts()), rank(ranked.Parts());
    for (std::size_t part = 0; part < ranked.Parts(); ++part) byPlace[ranked.Place(part)] = part;
    for (std::size_t part : byPlace) {
        for (auto [from, e] : into[part]) rank[part] = std::max(rank[part], rank[from] + 1);
        if (rank[part] < MaxRanks) continue;
        rank[part] = 0;
        for (auto [from, e] : into[part]) agxset(e, constraint, Chars("false"));
    }
    return g;
}

}  // namespace

std::optional<TPictureFormat> PictureFormatOf(std::string_view path) {
    auto endsWith = [path](std::string_view tail) {
        if (path.size() <= tail.size()) return false;
        for (std::size_t i = 0; i < tail.size(); ++i) {
            char c = path[path.size() - tail.size() + i];
            if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != tail[i]) return false;
        }
        return true;
    };
    if (endsWith(".svg")) return TPictureFormat::Svg;
    if (endsWith(".png")) return TPictureFormat::Png;
    if (endsWith(".dot") || endsWith(".gv")) return TPictureFormat::Dot;
    return std::nullopt;
}

namespace {

TPicture Draw(const TSchema& schema, TPictureFormat format) {
    TPicture picture;
    TErrorCapture capture(picture.Error);
    GVC_t* gvc = Context();
    Agraph_t* g = BuildGraph(schema);
    char* data = nullptr;
    unsigned length = 0;
    bool laidOut = false;
    if (format == TPictureFormat::Dot) {
        // The graph as Graphviz reads it, written without laying it out.
        char* text = nullptr;
        std::size_t size = 0;
        FILE* stream = open_memstream(&text, &size);
        bool written = stream && agwrite(g, stream) == 0;
        if (stream && std::fclose(stream) != 0) written = false;
        if (written)
            picture.Data.assign(text, size);
        else if (picture.Error.empty())
            picture.Error = "Graphviz could not write the graph";
        std::free(text);
    } else if (gvLayout(gvc, g, "dot") != 0) {
        if (picture.Error.empty()) picture.Error = "Graphviz could not lay the graph out";
    } else {
        laidOut = true;
        const char* renderer = format == TPictureFormat::Svg ? "svg" : "png";
        if (gvRenderData(gvc, g, renderer, &data, &length) != 0 && picture.Error.empty())
            picture.Error = std::string("Graphviz has no ") + renderer + " renderer";
    }
    if (data) {
        if (picture.Error.empty()) picture.Data.assign(data, length);
        gvFreeRenderData(data);
    }
    if (laidOut) gvFreeLayout(gvc, g);
    agclose(g);
    if (!picture.Error.empty()) picture.Data.clear();
    return picture;
}

// Graphviz follows a graph's paths by recursion, a frame for each box on
// the way: a long chain overflows an ordinary stack. So the drawing runs on
// a thread of its own, with room for the longest path a schema of the
// largest size may hold; only the pages it uses take memory.
constexpr std::size_t DrawingStack = std::size_t(1) << 30;

struct TDrawing {
    const TSchema& Schema;
    TPictureFormat Format;
    TPicture Picture;
};

void* DrawOnThread(void* drawing) {
    auto* d = static_cast<TDrawing*>(drawing);
    d->Picture = Draw(d->Schema, d->Format);
    return nullptr;
}

}  // namespace

TPicture DrawSchema(const TSchema& schema, TPictureFormat format) {
    TDrawing drawing{schema, format, {}};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0;
    if (started) {
        started = pthread_attr_setstacksize(&attributes, DrawingStack) == 0 &&
                  pthread_create(&thread, &attributes, &DrawOnThread, &drawing) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (started)
        pthread_join(thread, nullptr);
    else
        DrawOnThread(&drawing);  // without a thread, a short path still draws
    return std::move(drawing.Picture);
}
