// Replays the fuzzer's corpus through its entry, as an ordinary test.
//
//   schema_corpus_replay PATH...
//
// A PATH is a file or a directory of them. Every file must pass the entry;
// a file named ok-* must also read without errors and one named bad-* with
// some, so the seeds keep meaning what they were written for.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/SchemaFuzz.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path path = argv[i];
        if (fs::is_directory(path)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(path)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or directory\n", argv[i]);
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s PATH... (files or directories of schema inputs); nothing to replay\n", argv[0]);
        return 1;
    }
    std::sort(files.begin(), files.end());

    int clean = 0, failed = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::fprintf(stderr, "%s: cannot read\n", file.c_str());
            ++failed;
            continue;
        }
        // Aborts on a broken promise, with the file named first.
        std::fprintf(stderr, "%s\n", file.c_str());
        bool ok = CheckSchemaText(text);
        clean += ok;
        std::string name = file.filename().string();
        if ((name.starts_with("ok-") && !ok) || (name.starts_with("bad-") && ok)) {
            std::fprintf(stderr, "%s: expected to read %s errors\n", file.c_str(), ok ? "with" : "without");
            ++failed;
        }
    }
    std::printf("replayed %zu inputs: %d read without errors, %zu with errors; %d not as expected\n", files.size(),
                clean, files.size() - clean, failed);
    return failed == 0 ? 0 : 1;
}
