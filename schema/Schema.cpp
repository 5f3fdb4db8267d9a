/*
 * Turns schema text into a TSchemaResult: it parses the text as TOML, checks it against the
 * element class descriptions and gathers errors with their positions instead of stopping at the
 * first. ReadSchemaFile loads the bytes and passes them to ReadSchema, which runs a TReader over
 * the program, the resources, the elements and then the links. That order matters: icon properties
 * look up the resources, and links look up finished elements. A TReader serves one read, because
 * Finish moves the result out. Text that is not UTF-8 or not valid TOML ends the read with that
 * one error.
 */
#include "schema/Schema.h"

// The parser is compiled here, with the project's flags (and sanitizers).
#define TOML_HEADER_ONLY 1
// Only parsing is needed here, so the library's serialisers are left out. Both macros take effect
// only if they stand before the include.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "platform/win32/CodePage.h"

namespace {

// 1 MiB, the figure that the message in ReadIconFile quotes, so the two must change together.
constexpr std::size_t MaxIconFileSize = 1u << 20;

// toml++ counts lines and columns from 1 and uses 0 for a node that has no position. Raising 0 to
// 1 keeps such an error pointing at a real place in the file.
TSourcePos PosOf(const toml::source_region& where) {
    return {std::max<std::uint32_t>(where.begin.line, 1), std::max<std::uint32_t>(where.begin.column, 1)};
}

std::string Quoted(std::string_view s) {
    std::string quoted(1, '"');
    quoted.append(s);
    return quoted += '"';
}

// Accepts ASCII only: "a1" and "_x" pass, while "1a", an accented letter and the empty string
// fail. The cast is needed because isdigit is undefined for negative char values.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Names a C++ program cannot use for a field of its own.
bool IsReservedName(std::string_view s) {
    // The last four, from final to module, are special only in certain places in C++, but are
    // refused here like the full keywords.
    static constexpr std::array<std::string_view, 97> keywords = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default",
        "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
        "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not",
        "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert",
        "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
        "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while",
        "xor", "xor_eq", "final", "override", "import", "module"};
    if (std::find(keywords.begin(), keywords.end(), s) != keywords.end()) return true;
    // Reserved to the implementation.
    if (s.find("__") != std::string_view::npos) return true;
    // An underscore followed by a capital letter: "_Form" is refused, while "_form" and a lone "_"
    // pass.
    return s.size() > 1 && s[0] == '_' && s[1] >= 'A' && s[1] <= 'Z';
}

// The offset of the first byte that is not well-formed UTF-8, or npos.
std::size_t FindBadUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The high bits of the lead byte give the length: 110 for two bytes, 1110 for three, 11110
        // for four. Any other byte here, such as a stray continuation byte, gives 0 and is
        // reported, as is a sequence that would run past the end of the text.
        std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return i;
        // The lead byte keeps 5, 4 or 3 bits of the code and each continuation byte adds six more.
        // E2 82 AC starts at 2, becomes 0x82 and ends as 0x20AC.
        std::uint32_t code = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < n; ++k) {
            auto b = static_cast<unsigned char>(text[i + k]);
            if ((b >> 6) != 2) return i;
            code = (code << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least is indexed by the sequence length and holds the smallest code that needs that many
        // bytes. C0 80 decodes to 0, which is below 0x80, so it is refused at its lead byte.
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += n;
    }
    return std::string_view::npos;
}

// Line and column (in characters) of a byte offset.
TSourcePos PosAt(std::string_view text, std::size_t offset) {
    // Counts over the bytes before offset only. Continuation bytes are skipped, so a two-byte
    // letter moves the column by one and not by two.
    TSourcePos pos;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++pos.Line;
            pos.Column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++pos.Column;
        }
    }
    return pos;
}

// A PNG image's width and height from its header, or false.
bool PngSize(std::string_view bytes, int& width, int& height) {
    // The literal also has a terminating zero, so the comparison below names the length, 8,
    // itself.
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    // Bytes 0 to 7 are the signature, 8 to 11 the first chunk's length and 12 to 15 its type;
    // width and height follow at 16 and 20, which makes 24 bytes enough. Nothing after them is
    // looked at.
    if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(signature, 8) || bytes.substr(12, 4) != "IHDR")
        return false;
    // PNG stores numbers with the high byte first: 00 00 01 00 gives 256.
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
        return v;
    };
    std::uint32_t w = be32(16), h = be32(20);
    // The upper bound is the PNG format's own, and it keeps the casts to int below in range. On
    // false, width and height are left as they were.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Reads block by block and gives up once the total passes limit, so an oversized file is not
// loaded whole; a file of exactly limit bytes is accepted. On false, tooLarge tells an oversized
// file from one that could not be opened or read, and bytes may hold a part of the file.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::string& bytes, bool& tooLarge) {
    tooLarge = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.clear();
    char buffer[65536];
    // A short last block makes read fail although its bytes have arrived, and gcount keeps them
    // from being lost. A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0,
    // which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit) {
            tooLarge = true;
            return false;
        }
    }
    // Reaching the end sets the eof and fail bits as well, so only the bad bit tells a real read
    // error.
    return !in.bad();
}

// Holds the state of one read. Error and Finish are public so that ReadSchema and ReadSchemaFile
// can report a failure that comes before parsing in the same form as the others.
class TReader {
public:
    TReader(std::string baseDir) : baseDir_(std::move(baseDir)) {}

    TSchemaResult Read(std::string_view text) {
        // Done before parsing, so the steps that follow can count on well-formed text and this
        // error gets a position counted over the raw bytes.
        if (std::size_t bad = FindBadUtf8(text); bad != std::string_view::npos) {
            Error(PosAt(text, bad), "the file is not UTF-8 text");
            return Finish();
        }
        toml::table root;
        try {
            root = toml::parse(text);
        } catch (const toml::parse_error& e) {
            Error(PosOf(e.source()), std::string(e.description()));
            return Finish();
        }
        for (auto&& [key, node] : root) {
            std::string_view k = key.str();
            // An unknown key is reported, but the known sections are still read, so their errors
            // show in the same run.
            if (k != "program" && k != "resources" && k != "element" && k != "link")
                Error(PosOf(key.source()), "unknown top-level key " + Quoted(k) +
                                               " (expected program, resources, element or link)");
        }
        ReadProgram(root);
        ReadResources(root);
        ReadElements(root);
        if (!elementsBroken_) ReadLinks(root);
        return Finish();
    }

    void Error(TSourcePos pos, std::string message) { result_.Errors.push_back({pos, std::move(message)}); }
    // The sections are checked in a fixed order whatever their order in the file, so the errors
    // are sorted by position here. The stable sort keeps errors at the same position in the order
    // they were found. The schema is handed over even when there are errors and may then be
    // incomplete, so callers have to look at Errors first.
    TSchemaResult Finish() {
        std::stable_sort(result_.Errors.begin(), result_.Errors.end(), [](const auto& a, const auto& b) {
            return std::tie(a.Pos.Line, a.Pos.Column) < std::tie(b.Pos.Line, b.Pos.Column);
        });
        return std::move(result_);
    }

private:
    // Schema.Program is written only when the name passes every check; after an error it stays as
    // it was.
    void ReadProgram(const toml::table& root) {
        const toml::node* node = root.get("program");
        if (!node) {
            Error({}, "no [program] table: name the program with [program] name = \"...\"");
            return;
        }
        const toml::table* program = node->as_table();
        if (!program) {
            Error(PosOf(node->source()), "program must be a table");
            return;
        }
        for (auto&& [key, value] : *program)
            if (key.str() != "name") Error(PosOf(key.source()), "unknown key " + Quoted(key.str()) + " in [program]");
        const toml::node* name = program->get("name");
        if (!name) {
            Error(PosOf(program->source()), "[program] has no name");
        } else if (!name->is_string()) {
            Error(PosOf(name->source()), "the program's name must be a string");
        } else if (const std::string& s = name->as_string()->get(); !IsIdentifier(s) || IsReservedName(s)) {
            Error(PosOf(name->source()), "the program's name " + Quoted(s) + " is not an identifier");
        } else {
            // s was declared in the condition above and is still in scope in this last branch.
            result_.Schema.Program = s;
        }
    }

    // The section is optional. Each key is an icon's name, and its value is one PNG file or a list
    // of them, one image for each size.
    void ReadResources(const toml::table& root) {
        const toml::node* node = root.get("resources");
        if (!node) return;
        const toml::table* resources = node->as_table();
        if (!resources) {
            Error(PosOf(node->source()), "resources must be a table of icon groups");
            return;
        }
        for (auto&& [key, value] : *resources) {
            std::string_view name = key.str();
            TSourcePos at = PosOf(key.source());
            if (!IsIdentifier(name)) {
                Error(at, "the icon name " + Quoted(name) + " is not made of letters, digits and underscores");
                continue;
            }
            if (name == BuiltInIcon) {
                Error(at, "the icon " + Quoted(name) + " is built in");
                continue;
            }
            // A single string is treated as a list of one, so the loop below serves both forms. An
            // empty list falls through to the error.
            std::vector<const toml::node*> files;
            if (value.is_string()) {
                files.push_back(&value);
            } else if (const toml::array* list = value.as_array(); list && !list->empty()) {
                for (const toml::node& file : *list) files.push_back(&file);
            } else {
                Error(PosOf(value.source()), "an icon group is a PNG file's name or a list of them");
                continue;
            }
            TSchemaIcon icon{std::string(name), {}, {}, {}};
            bool ok = true;
            // ReadIconFile stands before && so that each file is tried and reports its own error.
            // With ok first, one failure would skip the files after it.
            for (const toml::node* file : files) ok = ReadIconFile(*file, icon) && ok;
            if (ok) result_.Schema.Icons.push_back(std::move(icon));
            else brokenIcons_.emplace_back(name);
        }
    }

    bool ReadIconFile(const toml::node& file, TSchemaIcon& icon) {
        TSourcePos at = PosOf(file.source());
        if (!file.is_string()) {
            Error(at, "an icon file must be given as a string");
            return false;
        }
        const std::string& given = file.as_string()->get();
        std::filesystem::path path = given;
        // Relative names start from the schema's directory, not from the directory the program was
        // started in.
        if (path.is_relative()) path = std::filesystem::path(baseDir_) / path;
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        // Works on the text of the path alone: /p/icons/../a.png becomes /p/a.png without a look
        // at the disk. If no absolute path could be formed, the path is used as it stands.
        if (!ec) path = absolute.lexically_normal();
        std::string bytes;
        bool tooLarge = false;
        // tooLarge stays false when the path is no regular file, because the read is then skipped,
        // and the message below falls to "cannot read". Passing ec makes the check return false
        // instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec) || !ReadWholeFile(path, MaxIconFileSize, bytes, tooLarge)) {
            Error(at, tooLarge ? "the icon file " + Quoted(given) + " is larger than 1 MiB"
                               : "cannot read the icon file " + Quoted(given));
            return false;
        }
        int width = 0, height = 0;
        if (!PngSize(bytes, width, height)) {
            Error(at, "the icon file " + Quoted(given) + " is not a PNG image");
            return false;
        }
        // 48 by 48 passes; 48 by 32 and 512 by 512 are refused.
        if (width != height || width > 256) {
            Error(at, "the icon image " + Quoted(given) + " is " + std::to_string(width) + " by " +
                          std::to_string(height) + "; icons are square, at most 256 pixels");
            return false;
        }
        // Each size may occur once in a group, as the size is what tells its images apart.
        if (std::find(icon.Sizes.begin(), icon.Sizes.end(), width) != icon.Sizes.end()) {
            Error(at, "the icon " + Quoted(icon.Name) + " has two images of " + std::to_string(width) + " pixels");
            return false;
        }
        // The three lists run in parallel: entry i of each describes the same image. They are
        // extended together, and only after all checks have passed.
        icon.Files.push_back(path.string());
        icon.Images.push_back(std::move(bytes));
        icon.Sizes.push_back(width);
        return true;
    }

    // Also true for an icon whose files had errors. The property that names it is not at fault,
    // and a second message would only distract from the first.
    bool IsIcon(std::string_view name) const {
        if (name == BuiltInIcon) return true;
        for (const TSchemaIcon& icon : result_.Schema.Icons)
            if (icon.Name == name) return true;
        return std::find(brokenIcons_.begin(), brokenIcons_.end(), name) != brokenIcons_.end();
    }

    // Reads each element as far as it can, so that one run shows the errors of all of them. An
    // element without a usable name or class is counted in brokenCount_ and left out, and the
    // links are then not read at all.
    void ReadElements(const toml::table& root) {
        const toml::node* node = root.get("element");
        if (!node) {
            Error({}, "no elements: a program needs at least its main form, as [[element]] class = \"SimpleForm\"");
            elementsBroken_ = true;
            return;
        }
        const toml::array* list = node->as_array();
        if (!list || !list->is_array_of_tables()) {
            Error(PosOf(node->source()), "element must be an array of tables, each written [[element]]");
            elementsBroken_ = true;
            return;
        }
        // Holds the names seen so far with their positions, for the message about duplicates. A
        // name is entered before the class is checked, so an element dropped for its class still
        // claims its name.
        std::map<std::string, TSourcePos, std::less<>> names;
        std::size_t mainForms = 0;
        for (const toml::node& item : *list) {
            // Cannot be null: is_array_of_tables above has checked that each item is a table.
            const toml::table& table = *item.as_table();
            TSourcePos at = PosOf(table.source());
            TSchemaElement element;
            element.Pos = at;
            bool ok = true;

            const toml::node* name = table.get("name");
            if (!name) {
                Error(at, "the element has no name");
                ok = false;
            } else if (!name->is_string()) {
                Error(PosOf(name->source()), "an element's name must be a string");
                ok = false;
            } else {
                element.Name = name->as_string()->get();
                TSourcePos nameAt = PosOf(name->source());
                if (!IsIdentifier(element.Name)) {
                    Error(nameAt, "the element name " + Quoted(element.Name) +
                                      " is not an identifier (letters, digits and underscores, not first a digit)");
                    ok = false;
                } else if (IsReservedName(element.Name) || FindCppClass(element.Name)) {
                    Error(nameAt, "the element name " + Quoted(element.Name) + " is reserved");
                    ok = false;
                } else if (auto seen = names.find(element.Name); seen != names.end()) {
                    Error(nameAt, "a second element named " + Quoted(element.Name) + " (the first is at line " +
                                      std::to_string(seen->second.Line) + ")");
                    ok = false;
                } else {
                    names.emplace(element.Name, nameAt);
                }
            }

            const toml::node* cls = table.get("class");
            if (!cls) {
                Error(at, "the element has no class");
                ok = false;
            } else if (!cls->is_string()) {
                Error(PosOf(cls->source()), "an element's class must be a string");
                ok = false;
            } else if (element.Class = FindElementClass(cls->as_string()->get()); !element.Class) {
                Error(PosOf(cls->source()), "unknown class " + Quoted(cls->as_string()->get()) + " (known: " +
                                                KnownClasses() + ")");
                ok = false;
            }

            // Runs even when the name was refused, since the properties depend on the class alone.
            if (element.Class) {
                ReadProperties(table, element);
                if (element.Class->Creation == TCreateKind::MainForm) {
                    ++mainForms;
                    // This element's place in the file, counting from 0. After one stored and one
                    // broken element it is 2. Without brokenCount_, a main form that follows a
                    // broken first element would pass as the first.
                    std::size_t index = result_.Schema.Elements.size() + brokenCount_;
                    // At most one of these three errors is reported. The last test asks for ok,
                    // which ensures that name was found before its position is used.
                    if (mainForms > 1)
                        Error(PosOf(cls->source()), "a second main form: a program has one, its first element");
                    else if (index != 0)
                        Error(PosOf(cls->source()), "the main form must be the first element");
                    else if (ok && element.Name != "MainForm")
                        Error(PosOf(name->source()), "the main form must be named \"MainForm\"");
                } else if (result_.Schema.Elements.size() + brokenCount_ == 0) {
                    Error(PosOf(cls->source()), "the first element must be the main form (class \"SimpleForm\")");
                }
            }
            // Values were read by ReadProperties, which goes by the class's list and so does not
            // notice other keys. For an unknown class there is no list to compare with, and its
            // keys are passed over.
            for (auto&& [key, value] : table) {
                std::string_view k = key.str();
                if (k == "name" || k == "class") continue;
                if (element.Class && !element.Class->FindProperty(k))
                    Error(PosOf(key.source()), "class " + std::string(element.Class->Name) + " has no property " +
                                                   Quoted(k));
            }
            // A wrong value, an unknown property or a misplaced main form is reported but leaves
            // ok set. The element is kept, so links to it can still be checked.
            if (ok) {
                // The size before push_back is the new element's index, and the name has to be
                // copied before the element is moved from.
                elementIndex_.emplace(element.Name, result_.Schema.Elements.size());
                result_.Schema.Elements.push_back(std::move(element));
            } else {
                ++brokenCount_;
                elementsBroken_ = true;
            }
        }
        if (list->empty()) {
            Error(PosOf(list->source()), "no elements");
            elementsBroken_ = true;
        }
    }

    // A generated unit has a field for each element, and a field with the name of an element's C++
    // class would hide that class inside it.
    static bool FindCppClass(std::string_view name) {
        for (const TElementClass& c : ElementClasses())
            if (name == c.CppName) return true;
        return false;
    }

    // Sorted, so the message does not depend on the order in which the classes are listed.
    static std::string KnownClasses() {
        std::vector<std::string> names;
        for (const TElementClass& c : ElementClasses()) names.emplace_back(c.Name);
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
        return all;
    }

    // Adds one value for each property of the class, in the class's order, because CountOf and the
    // users of the schema find a value by its property's place. An absent property takes its
    // default, and a refused one still gets an entry, so the places do not shift.
    void ReadProperties(const toml::table& table, TSchemaElement& element) {
        for (const TPropertyInfo& property : element.Class->Properties) {
            TPropValue value = property.Default;
            if (const toml::node* node = table.get(property.Name)) ReadValue(property.Name, property.Type, *node, value);
            element.Values.push_back(std::move(value));
        }
    }

    // Both bounds are allowed values, and out is written only on success. There is no conversion:
    // 8.0 is a TOML float and is refused. A 256 read with the bounds 0 and 255 gives the message
    // "is 256, outside 0..255".
    bool ReadInteger(std::string_view name, const toml::node& node, std::int64_t min, std::int64_t max,
                     std::int64_t& out) {
        const toml::value<std::int64_t>* v = node.as_integer();
        if (!v) {
            Error(PosOf(node.source()), std::string(name) + " must be an integer");
            return false;
        }
        if (v->get() < min || v->get() > max) {
            Error(PosOf(node.source()), std::string(name) + " is " + std::to_string(v->get()) + ", outside " +
                                            std::to_string(min) + ".." + std::to_string(max));
            return false;
        }
        out = v->get();
        return true;
    }

    bool ReadText(std::string_view name, const toml::node& node, AnsiString& out) {
        const toml::value<std::string>* v = node.as_string();
        if (!v) {
            Error(PosOf(node.source()), std::string(name) + " must be a string");
            return false;
        }
        // The text is converted to the code page and back. A character that does not survive the
        // trip makes the two differ, and the text is refused instead of being stored changed.
        std::string bytes = Utf8ToCodePage(v->get(), AnsiCodePage);
        if (CodePageToUtf8(bytes, AnsiCodePage) != v->get()) {
            Error(PosOf(node.source()), std::string(name) + " has a character that code page " +
                                            std::to_string(AnsiCodePage) + " lacks");
            return false;
        }
        out = AnsiString(bytes);
        return true;
    }

    // Names must match exactly, including case. Their values do not pass through the range check
    // that integers get, so a named colour may lie above 0xFFFFFF.
    bool ReadColor(std::string_view name, const toml::node& node, std::int64_t& out) {
        if (const toml::value<std::string>* s = node.as_string()) {
            for (const TColorName& c : ColorNames)
                if (s->get() == c.Name) {
                    // Going through uint32_t keeps a value with its top bit set from being
                    // sign-extended in the 64-bit result.
                    out = static_cast<std::uint32_t>(c.Value);
                    return true;
                }
            Error(PosOf(node.source()), "unknown colour " + Quoted(s->get()) +
                                            " (a name such as clRed, or an integer 0x00BBGGRR)");
            return false;
        }
        if (!node.is_integer()) {
            Error(PosOf(node.source()), std::string(name) + " must be a colour: a name such as clRed, or 0x00BBGGRR");
            return false;
        }
        // Red is in the low byte: 0x0000FF is red and 0xFF0000 is blue.
        return ReadInteger(name, node, 0, 0xFFFFFF, out);
    }

    // font comes in holding the property's default, and only the fields that are given replace it:
    // { Size = 12 } keeps the default name, style, colour and character set. Fields read before or
    // after a bad one are still written, though the result is false.
    bool ReadFont(std::string_view name, const toml::node& node, TFontRec& font) {
        const toml::table* table = node.as_table();
        if (!table) {
            Error(PosOf(node.source()), std::string(name) +
                                            " must be a font: { Name = \"...\", Size = 8, Style = 0, Color = "
                                            "\"clBlack\", CharSet = 1 }");
            return false;
        }
        bool ok = true;
        for (auto&& [key, value] : *table) {
            std::string_view k = key.str();
            std::string field = std::string(name) + "." + std::string(k);
            std::int64_t n = 0;
            if (k == "Name") {
                ok = ReadText(field, value, font.Name) && ok;
            } else if (k == "Size" || k == "Style" || k == "CharSet") {
                // The range is that of uint8_t, so the cast below loses nothing.
                if (!ReadInteger(field, value, 0, 255, n)) {
                    ok = false;
                    continue;
                }
                (k == "Size" ? font.Size : k == "Style" ? font.Style : font.CharSet) = static_cast<std::uint8_t>(n);
            } else if (k == "Color") {
                if (!ReadColor(field, value, n)) {
                    ok = false;
                    continue;
                }
                font.Color = static_cast<std::uint32_t>(n);
            } else {
                Error(PosOf(key.source()), "a font has no field " + Quoted(k) + " (Name, Size, Style, Color, CharSet)");
                ok = false;
            }
        }
        return ok;
    }

    // Integer, Byte, Boolean and Color all end up in value.Int, String and Icon in value.Str. The
    // results of the readers are not needed, as each has recorded its own error. A new TPropType
    // needs a case here, or its values would be passed over and the default kept.
    void ReadValue(std::string_view name, TPropType type, const toml::node& node, TPropValue& value) {
        switch (type) {
            case TPropType::Integer:
                // The value is stored in 64 bits but must fit a 32-bit int: 2147483647 passes and
                // 2147483648 is refused.
                ReadInteger(name, node, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), value.Int);
                break;
            case TPropType::Byte:
                ReadInteger(name, node, 0, 255, value.Int);
                break;
            case TPropType::Boolean:
                if (const toml::value<bool>* b = node.as_boolean()) value.Int = b->get();
                else Error(PosOf(node.source()), std::string(name) + " must be true or false");
                break;
            case TPropType::String:
                ReadText(name, node, value.Str);
                break;
            case TPropType::Color:
                ReadColor(name, node, value.Int);
                break;
            case TPropType::Font:
                ReadFont(name, node, value.Font);
                break;
            case TPropType::Icon:
                if (const toml::value<std::string>* s = node.as_string()) {
                    // An accepted name is plain ASCII, so unlike other text it needs no conversion
                    // to the code page.
                    if (s->get().empty() || IsIcon(s->get())) value.Str = AnsiString(s->get());
                    else Error(PosOf(node.source()), "unknown icon " + Quoted(s->get()) +
                                                         " (\"ZELM\", one of [resources], or \"\" for none)");
                } else {
                    Error(PosOf(node.source()), std::string(name) + " must be the name of an icon resource");
                }
                break;
        }
    }

    // "Element.Port" or "Element.Port[Index]".
    struct TPortRef {
        std::string Element, Port;
        bool HasIndex = false;
        std::uint16_t Index = 0;
    };
    // For "Mux.Out[3]" the dot is at 3 and the port text is "Out[3]", with its bracket at 3 and a
    // size of 6. The digits are then the 6 - 3 - 2 = 1 character from 4 on, which gives Index 3
    // and Port "Out". On false, ref may be partly filled.
    static bool ParsePort(std::string_view text, TPortRef& ref) {
        std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) return false;
        ref.Element = std::string(text.substr(0, dot));
        std::string_view port = text.substr(dot + 1);
        if (std::size_t open = port.find('['); open != std::string_view::npos) {
            // There must be at least one character between the brackets: for "Out[]", 3 + 2
            // reaches the size 5 and the text is refused.
            if (port.back() != ']' || open + 2 >= port.size()) return false;
            std::string_view digits = port.substr(open + 1, port.size() - open - 2);
            unsigned index = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // from_chars stops at the first character that is no digit, so the test on end refuses
            // "3x"; a sign or a leading space fails at once. The limit is what Index can hold.
            if (ec != std::errc() || end != digits.data() + digits.size() || index > 0xFFFF) return false;
            ref.HasIndex = true;
            ref.Index = static_cast<std::uint16_t>(index);
            port = port.substr(0, open);
        }
        ref.Port = std::string(port);
        // The split was made at the first dot, so in "A.B.C" the port would be "B.C", which fails
        // here.
        return IsIdentifier(ref.Element) && IsIdentifier(ref.Port);
    }

    // The pointer leads into Schema.Elements and would dangle if that list grew, so it is used
    // only once all elements are read. index is left alone when the name is unknown.
    const TSchemaElement* FindElement(const std::string& name, std::size_t& index) const {
        auto found = elementIndex_.find(name);
        if (found == elementIndex_.end()) return nullptr;
        index = found->second;
        return &result_.Schema.Elements[index];
    }

    // Returns the node so that later errors about this end can point at its text. Null means that
    // the error has been reported already.
    const toml::node* LinkEnd(const toml::table& table, const char* key, TPortRef& ref) {
        const toml::node* node = table.get(key);
        if (!node) {
            Error(PosOf(table.source()), std::string("the link has no ") + key);
            return nullptr;
        }
        const toml::value<std::string>* s = node->as_string();
        if (!s || !ParsePort(s->get(), ref)) {
            Error(PosOf(node->source()),
                  std::string(key) + (std::string_view(key) == "from"
                                          ? " must be \"Element.Output\", \"Element.Input\" or \"Element.Output[N]\""
                                          : " must be \"Element.Handler\""));
            return nullptr;
        }
        return node;
    }

    // A schema without links is valid. ReadLinks is called only when no element was left out, so
    // an unknown name here is the link's own error.
    void ReadLinks(const toml::table& root) {
        const toml::node* node = root.get("link");
        if (!node) return;
        const toml::array* list = node->as_array();
        if (!list || !list->is_array_of_tables()) {
            Error(PosOf(node->source()), "link must be an array of tables, each written [[link]]");
            return;
        }
        // A link field holds one link, so each combination of element, field and index may be
        // filled once. Handlers are not part of the key: many links may lead to the same one.
        std::map<std::tuple<std::size_t, const TLinkFieldInfo*, std::uint16_t>, TSourcePos> filled;
        for (const toml::node& item : *list) {
            const toml::table& table = *item.as_table();
            for (auto&& [key, value] : table)
                if (key.str() != "from" && key.str() != "to")
                    Error(PosOf(key.source()), "unknown key " + Quoted(key.str()) + " in a link (from, to)");
            TPortRef from, to;
            // Both ends are looked at before either result is used, so a link with two mistakes
            // shows both.
            const toml::node* fromNode = LinkEnd(table, "from", from);
            const toml::node* toNode = LinkEnd(table, "to", to);
            TSchemaLink link;
            link.Pos = PosOf(table.source());

            const TSchemaElement* source = nullptr;
            if (fromNode) {
                TSourcePos at = PosOf(fromNode->source());
                source = FindElement(from.Element, link.From);
                if (!source) {
                    Error(at, "unknown element " + Quoted(from.Element));
                } else if (link.Field = source->Class->FindLinkField(from.Port); !link.Field) {
                    Error(at, Quoted(from.Element) + " (" + source->Class->Name + ") has no output event or data input " +
                                  Quoted(from.Port));
                } else if (link.Field->CountProperty && !from.HasIndex) {
                    Error(at, from.Port + " is an array of outputs: name one, as " + from.Port + "[0]");
                    // Clearing Field makes the test after both ends drop this link, while the
                    // target is still checked.
                    link.Field = nullptr;
                } else if (!link.Field->CountProperty && from.HasIndex) {
                    Error(at, from.Port + " is a single link field, not an array");
                    link.Field = nullptr;
                } else if (link.Field->CountProperty) {
                    // The size comes from the source's own property, whether set in the file or
                    // left at its default. A count of 4 allows the indexes 0 to 3, and a count of
                    // 0 allows none.
                    std::int64_t count = CountOf(*source, link.Field->CountProperty);
                    if (from.Index >= count) {
                        Error(at, from.Element + "." + from.Port + "[" + std::to_string(from.Index) + "] is past the " +
                                      std::to_string(count) + " outputs of " + Quoted(from.Element) + " (" +
                                      link.Field->CountProperty + " " + std::to_string(count) + ")");
                        link.Field = nullptr;
                    }
                    link.Index = from.Index;
                }
            }
            const TSchemaElement* target = nullptr;
            if (toNode) {
                TSourcePos at = PosOf(toNode->source());
                target = FindElement(to.Element, link.To);
                // Handler is not looked up in this branch and the link is dropped further down.
                if (to.HasIndex) {
                    Error(at, "a handler has no index");
                } else if (!target) {
                    Error(at, "unknown element " + Quoted(to.Element));
                } else if (link.Handler = target->Class->FindHandler(to.Port); !link.Handler) {
                    Error(at, Quoted(to.Element) + " (" + target->Class->Name +
                                  ") has no input handler or value output " + Quoted(to.Port));
                }
            }
            // A missing end has been reported by now, and the comparison below needs both
            // pointers.
            if (!link.Field || !link.Handler) continue;
            // "from" names the side that holds the link for both kinds. For an event that is the
            // output that fires; for data it is the input that pulls, although the value travels
            // the other way.
            if (link.Field->Kind != link.Handler->Kind) {
                bool event = link.Field->Kind == TLinkKind::Event;
                Error(PosOf(toNode->source()),
                      std::string(event ? "the output event " : "the data input ") + from.Element + "." + from.Port +
                          (event ? " must reach an input handler; " : " must pull from a value output; ") +
                          to.Element + "." + to.Port + (event ? " is a value output" : " is an input handler"));
                continue;
            }
            // When the key is already present, emplace changes nothing and seen leads to the first
            // link, whose line goes into the message.
            auto [seen, inserted] = filled.emplace(std::make_tuple(link.From, link.Field, link.Index), link.Pos);
            if (!inserted) {
                Error(PosOf(fromNode->source()), from.Element + "." + from.Port +
                                                     (from.HasIndex ? "[" + std::to_string(from.Index) + "]" : "") +
                                                     " is linked twice (first at line " +
                                                     std::to_string(seen->second.Line) + ")");
                continue;
            }
            result_.Schema.Links.push_back(link);
        }
    }

    // Relies on Values having the same order as the class's Properties. A property that is not
    // found counts as 0, which refuses every index.
    static std::int64_t CountOf(const TSchemaElement& element, const char* property) {
        const auto& properties = element.Class->Properties;
        for (std::size_t i = 0; i < properties.size(); ++i)
            if (std::string_view(properties[i].Name) == property) return element.Values[i].Int;
        return 0;
    }

    std::string baseDir_;
    TSchemaResult result_;
    std::unordered_map<std::string, std::size_t> elementIndex_;  // of Schema.Elements
    std::vector<std::string> brokenIcons_;  // named, but with an error of their own
    std::size_t brokenCount_ = 0;           // elements left out for an error
    bool elementsBroken_ = false;           // links would only repeat errors
};

}  // namespace

// The size is tested before any scanning or parsing, and text of exactly MaxSchemaSize bytes is
// still read. baseDir matters only for icon files with relative names.
TSchemaResult ReadSchema(std::string_view text, const std::string& baseDir) {
    TReader reader(baseDir);
    if (text.size() > MaxSchemaSize) {
        reader.Error({}, "the file is larger than 16 MiB");
        return reader.Finish();
    }
    return reader.Read(text);
}

TSchemaResult ReadSchemaFile(const std::string& path) {
    std::string text;
    bool tooLarge = false;
    std::error_code ec;
    // A directory is ruled out first, because some platforms let one be opened as a stream. The
    // failure is reported through a reader that parses nothing, so callers get the same kind of
    // result as for a bad schema.
    if (std::filesystem::is_directory(path, ec) || !ReadWholeFile(path, MaxSchemaSize, text, tooLarge)) {
        TReader reader({});
        reader.Error({}, tooLarge ? "the file is larger than 16 MiB" : "cannot read the file");
        return reader.Finish();
    }
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // A bare "a.toml" has an empty parent path and takes ".", the working directory; "dir/a.toml"
    // takes "dir".
    return ReadSchema(text, dir.empty() ? std::string(".") : dir.string());
}

// Uses the form common among compilers, as in "a.toml:3:7: error: ...", which many editors can
// turn into a jump to the place.
std::string FormatSchemaError(const std::string& file, const TSchemaError& error) {
    return file + ":" + std::to_string(error.Pos.Line) + ":" + std::to_string(error.Pos.Column) +
           ": error: " + error.Message;
}
