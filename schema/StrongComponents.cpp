/*
 * Finds the components in one depth-first walk with two stacks: frames holds the path being
 * followed, open the entered nodes whose component is not yet known. A node that no edge has tied
 * to an earlier open one closes a component and pops it off open.
 */
#include "schema/StrongComponents.h"

#include <algorithm>

TComponents StrongComponents(const std::vector<std::vector<std::uint32_t>>& next) {
    constexpr std::uint32_t None = UINT32_MAX;
    const auto n = static_cast<std::uint32_t>(next.size());
    TComponents result;
    result.Of.assign(n, None);
    std::vector<std::uint32_t> index(n, None), low(n, 0), open;
    struct TFrame {
        std::uint32_t Node;
        std::size_t Next;
    };
    std::vector<TFrame> frames;
    std::uint32_t counter = 0;
    auto enter = [&](std::uint32_t v) {
        index[v] = low[v] = counter++;
        open.push_back(v);
        frames.push_back({v, 0});
    };
    for (std::uint32_t root = 0; root < n; ++root) {
        if (index[root] != None) continue;
        enter(root);
        while (!frames.empty()) {
            TFrame& frame = frames.back();
            std::uint32_t v = frame.Node;
            if (frame.Next < next[v].size()) {
                // Next moves on before enter runs, as its push_back may reallocate frames and
                // leave the reference frame dangling.
                std::uint32_t to = next[v][frame.Next++];
                if (index[to] == None)
                    enter(to);
                else if (result.Of[to] == None)  // still open: on the stack
                    low[v] = std::min(low[v], index[to]);
                continue;
            }
            // With edges 0->1 and 1->0, node 1 ends with low 0 against index 1, so it stays open
            // until node 0 closes both.
            if (low[v] == index[v]) {
                std::uint32_t w;
                do {
                    w = open.back();
                    open.pop_back();
                    result.Of[w] = result.Count;
                } while (w != v);
                ++result.Count;
            }
            frames.pop_back();
            if (!frames.empty()) low[frames.back().Node] = std::min(low[frames.back().Node], low[v]);
        }
    }
    return result;
}
