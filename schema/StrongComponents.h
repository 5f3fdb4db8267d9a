// The strongly connected components of a directed graph, for the schema's
// cycles and the drawing's ranks.
#pragma once

#include <cstdint>
#include <vector>

struct TComponents {
    std::vector<std::uint32_t> Of;  // the component of each node
    std::uint32_t Count = 0;
};

// Tarjan's algorithm over next[v], the nodes that v's edges lead to, taken
// in that order from node 0 on. Components are numbered as they close: one
// that reaches another is numbered after it. A stack of its own stands for
// the recursion, so that a path of any length fits.
TComponents StrongComponents(const std::vector<std::vector<std::uint32_t>>& next);
