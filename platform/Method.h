// A method reference ("procedure of object"): a code pointer and the object it
// runs on, two words, trivially copyable and allocation-free. Events of the
// platform classes and the runtime's deferred procedures are of this type.
//
//   TMethod<void(TObject*)> OnClick = MethodOf<&TMyForm::ButtonClick>(form);
//   if (OnClick) OnClick(sender);
#pragma once

#include <type_traits>

template <class Signature>
struct TMethod;

template <class R, class... Args>
struct TMethod<R(Args...)> {
    using Code = R (*)(void* self, Args... args);

    Code code = nullptr;
    void* self = nullptr;

    explicit operator bool() const noexcept { return code != nullptr; }
    R operator()(Args... args) const { return code(self, static_cast<Args>(args)...); }

    friend bool operator==(const TMethod& a, const TMethod& b) noexcept { return a.code == b.code && a.self == b.self; }
};

namespace method_detail {

template <auto Member>
struct MemberTraits;

template <class C, class R, class... Args, R (C::*Member)(Args...)>
struct MemberTraits<Member> {
    using Class = C;
    using Signature = R(Args...);
    static R Call(void* self, Args... args) { return (static_cast<C*>(self)->*Member)(static_cast<Args>(args)...); }
};

}  // namespace method_detail

// Binds a member function to an object. The object may be of a derived
// class; it is converted to the member's class before it is stored, so the
// call later sees the right subobject.
template <auto Member, class Object>
TMethod<typename method_detail::MemberTraits<Member>::Signature> MethodOf(Object* object) {
    using Traits = method_detail::MemberTraits<Member>;
    static_assert(std::is_base_of_v<typename Traits::Class, Object>,
                  "the member does not belong to the object's class");
    typename Traits::Class* self = object;
    return {&Traits::Call, self};
}
