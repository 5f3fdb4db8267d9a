// The schema reader's fuzz entry, shared by the fuzzer and the replay of
// its corpus.
#pragma once

#include <string_view>

// Reads the text as a schema (icon files relative to tests/fuzz) and, when
// it reads without errors, writes it out as a unit. Aborts when the result
// breaks what the reader promises; returns whether it read without errors.
bool CheckSchemaText(std::string_view text);
