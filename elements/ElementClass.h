// How an element class describes itself to the schema tools.
//
// Each element unit registers one description beside its class: the name a
// schema uses, how an element is created, the properties in the order a
// container writes them, the link fields (output events and data inputs)
// and the handlers (input handlers and value outputs). The schema runner
// builds an element graph from it, and the generator writes the same graph
// as a container unit; neither knows any element class otherwise.
//
// Descriptions name their members through ZE_MEMBER, which gives both the
// member pointer and its spelling, so the compiler checks every field,
// operation and handler whose name the generator writes:
//
//   RegisterElementClass(TClassBuilder<TZEHub>("Hub", "TZEHub", "elements/draw/zeHub.h", TCreateKind::Plain)
//                            .Byte("OutCount", ZE_MEMBER(TZEHub, SetOutCount), 2)
//                            .Outputs(ZE_MEMBER(TZEHub, OnEvent), "OutCount")
//                            .Handler(ZE_MEMBER(TZEHub, Fire))
//                            .Uses({{"OnEvent", TUse::Always}})
//                            .Done());
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/User.h"
#include "runtime/Share.h"

// The kinds of property value a schema can give.
enum class TPropType : std::uint8_t {
    Integer,  // 32-bit signed
    Byte,     // 8-bit unsigned
    Boolean,
    String,  // the program's 8-bit text
    Color,   // a platform colour value: 0x00BBGGRR, or a system colour
    Font,    // a font description
    Icon,    // the name of an icon resource; empty for none
};

struct TPropValue {
    std::int64_t Int = 0;  // Integer, Byte, Boolean, Color
    AnsiString Str;        // String, Icon
    TFontRec Font;         // Font
};

struct TPropertyInfo {
    const char* Name;       // in schemas, and the field a container writes
    const char* Operation;  // when set, the container calls it with the value instead
    TPropType Type;
    TPropValue Default;
    void (*Apply)(TObject* element, const TPropValue& value);
};

// The two sides of a link: an output event reaches an input handler; a data
// input pulls from a value output.
enum class TLinkKind : std::uint8_t { Event, Data };

struct TLinkFieldInfo {
    const char* Name;           // in schemas
    const char* Member;         // the field that holds the link
    TLinkKind Kind;             // Event: an output event; Data: a data input
    const char* CountProperty;  // for an array of links: the property that sizes it
    // The link field; for an array its entry at the index, or null past the end.
    TPointLink* (*Field)(TObject* element, std::uint16_t index);
};

// How a handler uses one of its element's own link fields each time it
// runs: it always fires or pulls it, or only sometimes (as its properties or
// its data decide). The schema reader finds cycles of links by it.
enum class TUse : std::uint8_t { Always, Sometimes };

struct TFieldUse {
    const char* Field;  // a link field's schema name; for an array, every entry
    TUse Use;
};

struct THandlerInfo {
    const char* Name;  // in schemas, and the member
    TLinkKind Kind;    // Event: an input handler; Data: a value output
    THandlerProc Proc;
    void* (*Target)(TObject* element);  // the element as the handler's class
    std::vector<TFieldUse> Uses;        // the link fields it fires or pulls; it never touches the others
};

enum class TCreateKind : std::uint8_t {
    MainForm,  // created with no owner; the first element of every program
    Window,    // created with the main form element's platform form as owner; gets Init
    Plain,     // default-constructed
};

struct TElementClass {
    const char* Name;     // in schemas
    const char* CppName;  // the class
    const char* Header;   // its header, from the source root
    TCreateKind Creation;
    TObject* (*Create)(TWinControl* owner);
    void (*Init)(TObject* element);  // window elements only
    std::vector<TPropertyInfo> Properties;
    std::vector<TLinkFieldInfo> LinkFields;
    std::vector<THandlerInfo> Handlers;

    const TPropertyInfo* FindProperty(std::string_view name) const;
    const TLinkFieldInfo* FindLinkField(std::string_view name) const;
    const THandlerInfo* FindHandler(std::string_view name) const;
};

// Takes a description into the process-wide list; the reference stays valid.
// A class name already registered, or a property, link field or handler
// name given twice in the description, stops the program with a message
// that names it.
const TElementClass& RegisterElementClass(TElementClass description);
// Every registered class, in registration order.
const std::deque<TElementClass>& ElementClasses();
const TElementClass* FindElementClass(std::string_view name);
// The handler at the other end of a link by its class, as "the Fire of a
// Hub", or empty; the runtime's name for a link until a program knows more.
std::string NameLinkByClass(const TPointLink& link);

// Colour names of the platform, for schemas and generated code.
struct TColorName {
    const char* Name;
    TColor Value;
};
extern const std::vector<TColorName> ColorNames;
// The first name with that value, or null.
const char* ColorNameOf(std::int64_t value);
// The colour as schemas and generated code write it: its name, else its
// eight hexadecimal digits.
std::string ColorText(std::int64_t value);

// A member of an element class with its spelling: ZE_MEMBER(TZEHub, Fire)
// names the member once, so the compiler checks the member that the
// generator writes by that spelling.
template <auto M>
struct TMember {
    const char* Name;
};
#define ZE_MEMBER(Class, Member) \
    TMember<&Class::Member> { #Member }

namespace element_class_detail {

template <class M>
struct MemberTraits;
template <class T, class B>
struct MemberTraits<T B::*> {
    using Type = T;
};
template <class A, class B>
struct MemberTraits<void (B::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};

template <class T, TPropType Type>
T Converted(const TPropValue& value) {
    if constexpr (Type == TPropType::String) {
        return value.Str;
    } else if constexpr (Type == TPropType::Font) {
        return value.Font;
    } else if constexpr (Type == TPropType::Icon) {
        return value.Str.IsEmpty() ? T{0} : LoadIcon(HInstance, value.Str.c_str());
    } else {
        return static_cast<T>(value.Int);
    }
}

}  // namespace element_class_detail

template <class C>
class TClassBuilder {
public:
    TClassBuilder(const char* name, const char* cppName, const char* header, TCreateKind creation) {
        c_.Name = name;
        c_.CppName = cppName;
        c_.Header = header;
        c_.Creation = creation;
        c_.Create = &Create;
        c_.Init = nullptr;
        if constexpr (requires(C * e) { e->Init(); }) c_.Init = &Init;
    }

    // Properties, in the order a container writes them: a field, named in
    // schemas as it is spelt (Integer(ZE_MEMBER(TZEImg_Rectangle, Size), 1)),
    // or a property taken through an operation, which the container calls
    // with the value (Byte("DrawSource", ZE_MEMBER(TZEImg, SetDrawSource), 0)).
    template <auto M>
    TClassBuilder& Integer(TMember<M> field, std::int32_t value) {
        return Property<M, TPropType::Integer, false>(field.Name, nullptr, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& Integer(const char* name, TMember<M> operation, std::int32_t value) {
        return Property<M, TPropType::Integer, true>(name, operation.Name, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& Byte(TMember<M> field, std::uint8_t value) {
        return Property<M, TPropType::Byte, false>(field.Name, nullptr, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& Byte(const char* name, TMember<M> operation, std::uint8_t value) {
        return Property<M, TPropType::Byte, true>(name, operation.Name, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& Boolean(TMember<M> field, bool value) {
        return Property<M, TPropType::Boolean, false>(field.Name, nullptr, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& Boolean(const char* name, TMember<M> operation, bool value) {
        return Property<M, TPropType::Boolean, true>(name, operation.Name, {value, {}, {}});
    }
    template <auto M>
    TClassBuilder& String(TMember<M> field, const char* value) {
        return Property<M, TPropType::String, false>(field.Name, nullptr, {0, value, {}});
    }
    template <auto M>
    TClassBuilder& String(const char* name, TMember<M> operation, const char* value) {
        return Property<M, TPropType::String, true>(name, operation.Name, {0, value, {}});
    }
    template <auto M>
    TClassBuilder& Color(TMember<M> field, TColor value) {
        return Property<M, TPropType::Color, false>(field.Name, nullptr, {static_cast<std::uint32_t>(value), {}, {}});
    }
    template <auto M>
    TClassBuilder& Color(const char* name, TMember<M> operation, TColor value) {
        return Property<M, TPropType::Color, true>(name, operation.Name, {static_cast<std::uint32_t>(value), {}, {}});
    }
    template <auto M>
    TClassBuilder& Font(TMember<M> field, const TFontRec& value) {
        return Property<M, TPropType::Font, false>(field.Name, nullptr, {0, {}, value});
    }
    template <auto M>
    TClassBuilder& Font(const char* name, TMember<M> operation, const TFontRec& value) {
        return Property<M, TPropType::Font, true>(name, operation.Name, {0, {}, value});
    }
    template <auto M>
    TClassBuilder& Icon(TMember<M> field, const char* value) {
        return Property<M, TPropType::Icon, false>(field.Name, nullptr, {0, value, {}});
    }
    template <auto M>
    TClassBuilder& Icon(const char* name, TMember<M> operation, const char* value) {
        return Property<M, TPropType::Icon, true>(name, operation.Name, {0, value, {}});
    }

    // Link fields: an output event, a data input (in a field of another name
    // where a property has its name: Input("Point1", ZE_MEMBER(TZEImg, Point1Link))),
    // an array of output events sized by a property.
    template <auto M>
    TClassBuilder& Output(TMember<M> field) {
        return LinkField<M>(field.Name, field.Name, TLinkKind::Event, nullptr);
    }
    template <auto M>
    TClassBuilder& Input(TMember<M> field) {
        return LinkField<M>(field.Name, field.Name, TLinkKind::Data, nullptr);
    }
    template <auto M>
    TClassBuilder& Input(const char* name, TMember<M> field) {
        return LinkField<M>(name, field.Name, TLinkKind::Data, nullptr);
    }
    template <auto M>
    TClassBuilder& Outputs(TMember<M> field, const char* countProperty) {
        return LinkField<M>(field.Name, field.Name, TLinkKind::Event, countProperty);
    }

    // Handlers, named in schemas as they are spelt: an input handler, a
    // value output.
    template <auto M>
    TClassBuilder& Handler(TMember<M> handler) {
        return AddHandler<M>(handler.Name, TLinkKind::Event);
    }
    template <auto M>
    TClassBuilder& Value(TMember<M> handler) {
        return AddHandler<M>(handler.Name, TLinkKind::Data);
    }
    // The link fields that the handler just named fires or pulls, each named
    // as a link field already described:
    // .Handler(ZE_MEMBER(TZEHub, Fire)).Uses({{"OnEvent", TUse::Always}}).
    TClassBuilder& Uses(std::initializer_list<TFieldUse> uses) {
        if (c_.Handlers.empty()) throw std::logic_error(std::string(c_.Name) + ": Uses names no handler");
        for (const TFieldUse& use : uses) {
            if (!c_.FindLinkField(use.Field))
                throw std::logic_error(std::string(c_.Name) + "." + c_.Handlers.back().Name + " uses " + use.Field +
                                       ", which is no link field of the class");
            c_.Handlers.back().Uses.push_back(use);
        }
        return *this;
    }

    TElementClass Done() { return std::move(c_); }

private:
    static TObject* Create(TWinControl* owner) {
        if constexpr (std::is_constructible_v<C, TWinControl*>) {
            return new C(owner);
        } else {
            (void)owner;
            return new C();
        }
    }
    static void Init(TObject* element) {
        if constexpr (requires(C * e) { e->Init(); }) static_cast<C*>(element)->Init();
    }

    template <auto M, TPropType Type>
    static void Apply(TObject* element, const TPropValue& value) {
        using T = typename element_class_detail::MemberTraits<decltype(M)>::Type;
        C* self = static_cast<C*>(element);
        if constexpr (std::is_member_function_pointer_v<decltype(M)>)
            (self->*M)(element_class_detail::Converted<T, Type>(value));
        else
            self->*M = element_class_detail::Converted<T, Type>(value);
    }
    template <auto M, TPropType Type, bool Operation>
    TClassBuilder& Property(const char* name, const char* operation, TPropValue value) {
        static_assert(std::is_member_function_pointer_v<decltype(M)> == Operation,
                      "a field is written, an operation is called: name the property for an operation");
        c_.Properties.push_back({name, operation, Type, std::move(value), &Apply<M, Type>});
        return *this;
    }

    template <auto M>
    static TPointLink* FieldOf(TObject* element, std::uint16_t index) {
        auto& field = static_cast<C*>(element)->*M;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, TPointLink>) {
            return index == 0 ? &field : nullptr;
        } else {
            return index < field.size() ? &field[index] : nullptr;
        }
    }
    template <auto M>
    TClassBuilder& LinkField(const char* name, const char* member, TLinkKind kind, const char* countProperty) {
        c_.LinkFields.push_back({name, member, kind, countProperty, &FieldOf<M>});
        return *this;
    }

    template <auto M>
    static void* TargetOf(TObject* element) {
        using Class = typename share_detail::HandlerTraits<M>::Class;
        static_assert(std::is_base_of_v<Class, C>, "the handler does not belong to the class");
        Class* self = static_cast<C*>(element);
        return self;
    }
    template <auto M>
    TClassBuilder& AddHandler(const char* name, TLinkKind kind) {
        c_.Handlers.push_back({name, kind, HandlerOf<M>(), &TargetOf<M>, {}});
        return *this;
    }

    TElementClass c_{};
};
