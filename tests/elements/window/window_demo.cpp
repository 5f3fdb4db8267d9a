// The test program's main form and paint box alone, for the end-to-end test
// of the windowing layer: both come from the test program's own schema, and
// everything else in it (drawing, tracing) is left out.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/MainBlock.h"
#include "schema/Runner.h"

namespace {

// The schema's window elements, with the links that join two of them.
TSchema WindowsOnly(const TSchema& schema) {
    TSchema windows;
    windows.Program = schema.Program;
    windows.Icons = schema.Icons;
    std::vector<std::size_t> kept(schema.Elements.size(), SIZE_MAX);
    for (std::size_t i = 0; i < schema.Elements.size(); ++i) {
        TCreateKind creation = schema.Elements[i].Class->Creation;
        if (creation != TCreateKind::MainForm && creation != TCreateKind::Window) continue;
        kept[i] = windows.Elements.size();
        windows.Elements.push_back(schema.Elements[i]);
    }
    for (TSchemaLink link : schema.Links) {
        if (kept[link.From] == SIZE_MAX || kept[link.To] == SIZE_MAX) continue;
        link.From = kept[link.From];
        link.To = kept[link.To];
        windows.Links.push_back(link);
    }
    return windows;
}

}  // namespace

int main(int argc, char** argv) {
    TSchemaResult read = ReadSchemaFile(ZELMO_TEST_PROGRAM_SCHEMA);
    for (const TSchemaError& error : read.Errors)
        std::fprintf(stderr, "%s\n", FormatSchemaError(ZELMO_TEST_PROGRAM_SCHEMA, error).c_str());
    if (!read.Errors.empty()) return 2;
    static const TSchema windows = WindowsOnly(read.Schema);
    PlatformStartup(argc, argv);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    AddSchemaIcons(windows);
    MainBlock(SchemaProgram, windows);
}
