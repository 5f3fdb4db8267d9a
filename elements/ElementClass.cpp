/*
 * Keeps the program-wide list of element class descriptions and answers lookups by name in it.
 * RegisterElementClass checks a description for repeated names, stores it and hands back a
 * reference to the stored copy; the Find functions then search the list or one class's own tables.
 * The first successful registration also installs NameLinkByClass, which searches the same list to
 * put a link's handler into words. A separate table turns colour values into names or hexadecimal
 * text.
 */
#include "elements/ElementClass.h"

#include <cstdio>
#include <cstdlib>

#include "platform/vcl/Graphics.h"

namespace {

// The result points into the given list, so it is valid only while that vector stays unchanged.
// Case counts in the comparison.
template <class Info>
const Info* FindByName(const std::vector<Info>& list, std::string_view name) {
    for (const Info& info : list)
        if (name == info.Name) return &info;
    return nullptr;
}

// Built on first use, so classes can register during static initialisation in whatever order the
// units run. A deque leaves its elements in place when it grows at the end, which keeps earlier
// references and pointers to classes valid.
std::deque<TElementClass>& Registry() {
    static std::deque<TElementClass> classes;
    return classes;
}

}  // namespace

const TPropertyInfo* TElementClass::FindProperty(std::string_view name) const { return FindByName(Properties, name); }
const TLinkFieldInfo* TElementClass::FindLinkField(std::string_view name) const { return FindByName(LinkFields, name); }
const THandlerInfo* TElementClass::FindHandler(std::string_view name) const { return FindByName(Handlers, name); }

namespace {

// A name taken twice is a programmer's error in a unit's description: the
// program stops at start-up and says which, rather than letting one of the
// two silently lose.
[[noreturn]] void RefuseClass(const TElementClass& c, const char* what, const char* name) {
    std::fprintf(stderr, "zelmo: the element class %s (%s) is refused: %s \"%s\" is already taken\n", c.Name, c.CppName,
                 what, name);
    std::abort();
}

// Each pair is compared once, k staying below i. The string_view makes it compare the text, not
// the pointers.
template <class Info>
void RefuseRepeatedNames(const TElementClass& c, const std::vector<Info>& list, const char* what) {
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (std::string_view(list[k].Name) == list[i].Name) RefuseClass(c, what, list[i].Name);
}

}  // namespace

const TElementClass& RegisterElementClass(TElementClass description) {
    if (FindElementClass(description.Name)) RefuseClass(description, "the class name", description.Name);
    RefuseRepeatedNames(description, description.Properties, "the property");
    RefuseRepeatedNames(description, description.LinkFields, "the output event or data input");
    RefuseRepeatedNames(description, description.Handlers, "the input handler or value output");
    // From the first class on, a drop in the dispatcher names its handler.
    static const bool named = (SetLinkNamer(&NameLinkByClass), true);
    (void)named;
    // The move comes last because the checks above still read the description.
    return Registry().emplace_back(std::move(description));
}

// The first registered class with a matching handler wins; an unknown handler gives an empty
// string.
std::string NameLinkByClass(const TPointLink& link) {
    for (const TElementClass& c : Registry())
        for (const THandlerInfo& h : c.Handlers)
            if (h.Proc == link.Handler) {
                bool vowel = std::string_view("AEIOU").find(c.Name[0]) != std::string_view::npos;
                return std::string("the ") + h.Name + (vowel ? " of an " : " of a ") + c.Name;
            }
    return {};
}

const std::deque<TElementClass>& ElementClasses() { return Registry(); }

const TElementClass* FindElementClass(std::string_view name) {
    for (const TElementClass& c : Registry())
        if (name == c.Name) return &c;
    return nullptr;
}

const std::vector<TColorName> ColorNames = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clBtnFace", clBtnFace},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
};

// The unsigned cast makes a colour with its top bit set compare as a positive number, so a
// negative value matches no name.
const char* ColorNameOf(std::int64_t value) {
    for (const TColorName& c : ColorNames)
        if (static_cast<std::uint32_t>(c.Value) == value) return c.Name;
    return nullptr;
}

// An unnamed value keeps its low 32 bits: -1 gives 0xFFFFFFFF.
std::string ColorText(std::int64_t value) {
    if (const char* name = ColorNameOf(value)) return name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}
