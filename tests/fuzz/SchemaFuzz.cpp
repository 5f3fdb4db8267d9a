/*
 * Turns what the schema reader promises into aborts. A text is read once; its errors are checked
 * for position, message and order, and only a schema without errors goes on to the structural
 * checks and then through the unit generator. Both entries take this path: the replay uses the
 * returned bool, while the fuzzer's entry drops it.
 */
#include "tests/fuzz/SchemaFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "schema/Generator.h"
#include "schema/Schema.h"

namespace {

// An abort is what the fuzzer takes for a crash and keeps the input of.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "schema fuzz: %s\n", what);
    std::abort();
}

// Errors may share a position, since only a step backwards fails: 3:7 after 3:7 passes, 3:6 after
// 3:7 aborts.
void CheckErrors(const TSchemaResult& result) {
    const TSourcePos* last = nullptr;
    for (const TSchemaError& error : result.Errors) {
        Require(error.Pos.Line >= 1 && error.Pos.Column >= 1, "an error's position is before the text");
        Require(!error.Message.empty(), "an error without a message");
        Require(
            !last || last->Line < error.Pos.Line || (last->Line == error.Pos.Line && last->Column <= error.Pos.Column),
            "the errors are not in file order");
        last = &error.Pos;
    }
}

// A clean schema is what the runner and the generator take without checking again.
void CheckSchema(const TSchema& schema) {
    Require(!schema.Program.empty(), "a clean schema without a program name");
    Require(!schema.Elements.empty(), "a clean schema without elements");
    for (const TSchemaElement& element : schema.Elements) {
        Require(element.Class != nullptr, "an element without a class");
        Require(element.Values.size() == element.Class->Properties.size(), "an element's values and properties differ");
    }
    // The check for an empty list above has to come first, because front() on an empty vector is
    // undefined.
    Require(schema.Elements.front().Class->Creation == TCreateKind::MainForm, "the first element is not the main form");
    for (const TSchemaLink& link : schema.Links) {
        Require(link.From < schema.Elements.size() && link.To < schema.Elements.size(), "a link to no element");
        Require(link.Field != nullptr && link.Handler != nullptr, "a link without its field or handler");
        Require(link.Field->Kind == link.Handler->Kind, "a link between kinds");
    }
    for (const TSchemaIcon& icon : schema.Icons)
        Require(
            !icon.Images.empty() && icon.Images.size() == icon.Sizes.size() && icon.Files.size() == icon.Sizes.size(),
            "an icon's images, files and sizes differ");
    // Generation comes last: the generator relies on the classes, links and icons checked above.
    TGeneratedUnit unit = GenerateUnit(schema);
    Require(unit.Name == "ze" + schema.Program, "the unit is not named after the program");
    Require(!unit.Header.empty() && !unit.Source.empty(), "an empty unit");
}

}  // namespace

bool CheckSchemaText(std::string_view text) {
    TSchemaResult result = ReadSchema(text, ZELMO_FUZZ_DIR);
    CheckErrors(result);
    if (!result.Errors.empty()) return false;
    CheckSchema(result.Schema);
    return true;
}

// A schema with errors is an ordinary outcome here, so the result is ignored and the entry returns
// 0; only an abort reports a problem.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckSchemaText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
