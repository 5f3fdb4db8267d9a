#include "schema/Cycles.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "schema/StrongComponents.h"

namespace {

// One handler of one element is a node; a link gives an edge from every
// handler of its element that uses the link's field to the handler at the
// other end.
struct TEdge {
    std::uint32_t From, To;
    std::uint32_t Link;  // in TSchema::Links, which is in file order
    bool Always;
};

class TGraph {
public:
    explicit TGraph(const TSchema& schema) : schema_(schema) {
        std::vector<std::uint32_t> base;
        base.reserve(schema.Elements.size());
        std::uint32_t nodes = 0;
        for (const TSchemaElement& e : schema.Elements) {
            base.push_back(nodes);
            nodes += static_cast<std::uint32_t>(e.Class->Handlers.size());
        }
        nodes_ = nodes;

        std::vector<TEdge> edges;
        for (std::uint32_t i = 0; i < schema.Links.size(); ++i) {
            const TSchemaLink& l = schema.Links[i];
            const TElementClass& from = *schema.Elements[l.From].Class;
            const TElementClass& to = *schema.Elements[l.To].Class;
            auto field = static_cast<std::size_t>(l.Field - from.LinkFields.data());
            auto target = base[l.To] + static_cast<std::uint32_t>(l.Handler - to.Handlers.data());
            for (const auto& [handler, use] : UsersOf(from)[field])
                edges.push_back({base[l.From] + handler, target, i, use == TUse::Always});
        }
        // Grouped by the node they leave, in the order they were made.
        first_.assign(nodes + 1, 0);
        for (const TEdge& e : edges) ++first_[e.From + 1];
        for (std::uint32_t v = 0; v < nodes; ++v) first_[v + 1] += first_[v];
        edges_.resize(edges.size());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (const TEdge& e : edges) edges_[next[e.From]++] = e;
    }

    std::uint32_t Nodes() const { return nodes_; }
    const std::vector<TEdge>& Edges() const { return edges_; }

    // The strongly connected component of every node, over the edges that
    // pass the filter.
    template <class Keep>
    std::vector<std::uint32_t> Components(Keep keep) const {
        std::vector<std::vector<std::uint32_t>> next(Nodes());
        for (const TEdge& e : edges_)
            if (keep(e)) next[e.From].push_back(e.To);
        return StrongComponents(next).Of;
    }

    // The edges of a shortest path from one node to another inside their
    // component, over the edges that pass the filter.
    template <class Keep>
    std::vector<const TEdge*> Path(std::uint32_t start, std::uint32_t goal, const std::vector<std::uint32_t>& component,
                                   Keep keep) {
        std::vector<const TEdge*> path;
        if (start == goal) return path;
        // Marks that need no clearing between searches.
        if (reached_.size() != Nodes()) {
            reached_.assign(Nodes(), 0);
            via_.assign(Nodes(), nullptr);
        }
        ++search_;
        std::deque<std::uint32_t> queue{start};
        reached_[start] = search_;
        while (!queue.empty() && reached_[goal] != search_) {
            std::uint32_t v = queue.front();
            queue.pop_front();
            for (std::uint32_t i = first_[v]; i < first_[v + 1]; ++i) {
                const TEdge& e = edges_[i];
                if (!keep(e) || component[e.To] != component[start] || reached_[e.To] == search_) continue;
                reached_[e.To] = search_;
                via_[e.To] = &e;
                queue.push_back(e.To);
            }
        }
        for (std::uint32_t v = goal; v != start; v = via_[v]->From) path.push_back(via_[v]);
        std::reverse(path.begin(), path.end());
        return path;
    }

    // As the schema writes the link: H1.OnEvent[0] -> H2.Fire.
    std::string LinkText(std::uint32_t link) const {
        const TSchemaLink& l = schema_.Links[link];
        std::string text = schema_.Elements[l.From].Name + "." + l.Field->Name;
        if (l.Field->CountProperty) {
            text += '[';
            text += std::to_string(l.Index);
            text += ']';
        }
        return text + " -> " + schema_.Elements[l.To].Name + "." + l.Handler->Name;
    }

private:
    // For each link field of a class, the handlers that use it and how.
    using TUsers = std::vector<std::vector<std::pair<std::uint32_t, TUse>>>;
    const TUsers& UsersOf(const TElementClass& c) {
        auto [at, added] = users_.try_emplace(&c);
        if (added) {
            at->second.resize(c.LinkFields.size());
            for (std::uint32_t h = 0; h < c.Handlers.size(); ++h)
                for (const TFieldUse& use : c.Handlers[h].Uses)
                    if (const TLinkFieldInfo* field = c.FindLinkField(use.Field))
                        at->second[static_cast<std::size_t>(field - c.LinkFields.data())].emplace_back(h, use.Use);
        }
        return at->second;
    }

    const TSchema& schema_;
    std::uint32_t nodes_ = 0;
    std::vector<std::uint32_t> first_;  // node v's edges are [first_[v], first_[v + 1])
    std::vector<TEdge> edges_;
    std::unordered_map<const TElementClass*, TUsers> users_;
    std::vector<std::uint32_t> reached_;
    std::vector<const TEdge*> via_;
    std::uint32_t search_ = 0;
};

// The links of a cycle, the closing one last; a long cycle is cut in the
// middle.
std::string CycleText(const TGraph& graph, const std::vector<const TEdge*>& cycle) {
    constexpr std::size_t Shown = 8, Head = 5, Tail = 2;
    std::string text;
    auto add = [&](std::size_t i) {
        if (!text.empty()) text += ", ";
        text += graph.LinkText(cycle[i]->Link);
    };
    if (cycle.size() <= Shown) {
        for (std::size_t i = 0; i < cycle.size(); ++i) add(i);
    } else {
        for (std::size_t i = 0; i < Head; ++i) add(i);
        text += ", ... " + std::to_string(cycle.size() - Head - Tail) + " more ...";
        for (std::size_t i = cycle.size() - Tail; i < cycle.size(); ++i) add(i);
    }
    return text;
}

// For each component with an edge inside it that passes the filter, the
// one of those edges whose link comes last in the file.
template <class Keep>
std::vector<const TEdge*> LastInside(const TGraph& graph, const std::vector<std::uint32_t>& component, Keep keep) {
    std::unordered_map<std::uint32_t, const TEdge*> last;
    for (const TEdge& e : graph.Edges()) {
        if (!keep(e) || component[e.From] != component[e.To]) continue;
        const TEdge*& seen = last[component[e.From]];
        if (!seen || e.Link > seen->Link) seen = &e;
    }
    std::vector<const TEdge*> edges;
    for (const auto& [c, e] : last) edges.push_back(e);
    // In file order, whatever the map's.
    std::sort(edges.begin(), edges.end(), [](const TEdge* a, const TEdge* b) { return a->Link < b->Link; });
    return edges;
}

}  // namespace

void FindCycles(const TSchema& schema, std::vector<TSchemaError>& errors, std::vector<TSchemaError>& warnings) {
    TGraph graph(schema);
    auto always = [](const TEdge& e) { return e.Always; };
    auto any = [](const TEdge&) { return true; };

    // Every edge inside a component of always-edges is on a cycle of them;
    // the cycle through the last such link has every other link before it,
    // so that link closes it.
    std::vector<std::uint32_t> endless = graph.Components(always);
    for (const TEdge* closing : LastInside(graph, endless, always)) {
        std::vector<const TEdge*> cycle = graph.Path(closing->To, closing->From, endless, always);
        cycle.push_back(closing);
        errors.push_back({schema.Links[closing->Link].Pos,
                          "this link closes a cycle that never ends, as every handler on it always fires or pulls "
                          "the next: " +
                              CycleText(graph, cycle)});
    }

    // A cycle through an edge that is taken only sometimes may end.
    std::vector<std::uint32_t> component = graph.Components(any);
    for (const TEdge* maybe : LastInside(graph, component, [](const TEdge& e) { return !e.Always; })) {
        std::vector<const TEdge*> cycle = graph.Path(maybe->To, maybe->From, component, any);
        cycle.push_back(maybe);
        auto closing = std::max_element(cycle.begin(), cycle.end(),
                                        [](const TEdge* a, const TEdge* b) { return a->Link < b->Link; });
        std::rotate(cycle.begin(), closing + 1, cycle.end());
        std::uint32_t link = cycle.back()->Link;
        warnings.push_back({schema.Links[link].Pos,
                            "this link closes a cycle, which ends only when an element on it stops passing on: " +
                                CycleText(graph, cycle)});
    }
}
