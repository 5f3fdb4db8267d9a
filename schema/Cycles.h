// Cycles of links in a schema: an event that comes round to a handler it
// started from, a value output that pulls itself. Each class says which of
// its link fields each handler fires or pulls, always or only sometimes.
// A cycle on which every handler always passes on never ends: an error at
// the link that closes it (the last of its links in the file). A cycle that
// one of its elements may end is a warning there.
#pragma once

#include <vector>

#include "schema/Schema.h"

// Time and memory linear in the schema's elements and links; no recursion.
void FindCycles(const TSchema& schema, std::vector<TSchemaError>& errors, std::vector<TSchemaError>& warnings);
