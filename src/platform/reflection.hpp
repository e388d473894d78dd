#pragma once
// Field reflection: a component or plain record declares its fields once,
//
//     struct Speeds {
//         float NormForwardSpeed = 4;
//         float JumpHeight = 2;
//         FENNICK_FIELDS(NormForwardSpeed, JumpHeight)
//     };
//
// and that declaration drives level-file loading, copying with reference
// redirection, and the runner's trace. Defaults come from the constructor.
// Enumerations declared with FENNICK_ENUM know their member names.

#include <array>
#include <string_view>
#include <type_traits>

// ---- Preprocessor iteration -------------------------------------------------
#define FENNICK_PARENS ()
#define FENNICK_EXPAND(...) FENNICK_EXPAND4(FENNICK_EXPAND4(FENNICK_EXPAND4(FENNICK_EXPAND4(__VA_ARGS__))))
#define FENNICK_EXPAND4(...) FENNICK_EXPAND3(FENNICK_EXPAND3(FENNICK_EXPAND3(FENNICK_EXPAND3(__VA_ARGS__))))
#define FENNICK_EXPAND3(...) FENNICK_EXPAND2(FENNICK_EXPAND2(FENNICK_EXPAND2(FENNICK_EXPAND2(__VA_ARGS__))))
#define FENNICK_EXPAND2(...) FENNICK_EXPAND1(FENNICK_EXPAND1(FENNICK_EXPAND1(FENNICK_EXPAND1(__VA_ARGS__))))
#define FENNICK_EXPAND1(...) __VA_ARGS__
#define FENNICK_FOR_EACH(macro, ...) __VA_OPT__(FENNICK_EXPAND(FENNICK_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define FENNICK_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(FENNICK_FOR_EACH_AGAIN FENNICK_PARENS(macro, __VA_ARGS__))
#define FENNICK_FOR_EACH_AGAIN() FENNICK_FOR_EACH_HELPER

// ---- Fields -----------------------------------------------------------------
#define FENNICK_FIELD_VISIT_(f) visit(#f, self.f);
#define FENNICK_FIELD_PAIR_(f) visit(#f, dst.f, src.f);
#define FENNICK_FIELD_NAME_(f) names.emplace_back(#f);

// Declares the reflected fields of a record or component, in order.
#define FENNICK_FIELDS(...)                                                  \
    template <class Self_, class Visit_>                                     \
    static void reflectFields(Self_& self, Visit_&& visit) {                 \
        (void)self;                                                          \
        (void)visit;                                                         \
        FENNICK_FOR_EACH(FENNICK_FIELD_VISIT_, __VA_ARGS__)                  \
    }                                                                        \
    template <class Self_, class Visit_>                                     \
    static void reflectFieldPairs(Self_& dst, const Self_& src, Visit_&& visit) { \
        (void)dst;                                                           \
        (void)src;                                                           \
        (void)visit;                                                         \
        FENNICK_FOR_EACH(FENNICK_FIELD_PAIR_, __VA_ARGS__)                   \
    }                                                                        \
    template <class Names_>                                                  \
    static void reflectFieldNames(Names_& names) {                           \
        (void)names;                                                         \
        FENNICK_FOR_EACH(FENNICK_FIELD_NAME_, __VA_ARGS__)                   \
    }

// The same for a type that extends a reflected base: the base's fields come first.
#define FENNICK_FIELDS_EXTEND(Base, ...)                                     \
    template <class Self_, class Visit_>                                     \
    static void reflectFields(Self_& self, Visit_&& visit) {                 \
        Base::reflectFields(self, visit);                                    \
        FENNICK_FOR_EACH(FENNICK_FIELD_VISIT_, __VA_ARGS__)                  \
    }                                                                        \
    template <class Self_, class Visit_>                                     \
    static void reflectFieldPairs(Self_& dst, const Self_& src, Visit_&& visit) { \
        Base::reflectFieldPairs(dst, src, visit);                            \
        FENNICK_FOR_EACH(FENNICK_FIELD_PAIR_, __VA_ARGS__)                   \
    }                                                                        \
    template <class Names_>                                                  \
    static void reflectFieldNames(Names_& names) {                           \
        Base::reflectFieldNames(names);                                      \
        FENNICK_FOR_EACH(FENNICK_FIELD_NAME_, __VA_ARGS__)                   \
    }

namespace Halvenmark::Fennick::Platform {

// The unqualified name of a type ("GameManager" for Scripts::GameManager).
template <class T>
constexpr std::string_view unqualifiedTypeNameOf() {
    std::string_view f = __PRETTY_FUNCTION__;
    std::size_t start = f.find("T = ") + 4;
    std::size_t end = f.find_first_of(";]", start);
    std::string_view full = f.substr(start, end - start);
    std::size_t colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

// Any type with reflectFields is a record the field machinery walks into.
template <class T>
concept Reflected = requires(T& t) { T::reflectFields(t, [](const char*, auto&) {}); };

// ---- Enumerations -----------------------------------------------------------
struct EnumEntry {
    std::string_view name;
    int value;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { fennickEnumEntries(E{}); };

template <NamedEnum E>
constexpr auto enumEntries() { return fennickEnumEntries(E{}); }

template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    for (const EnumEntry& e : enumEntries<E>())
        if (e.value == static_cast<int>(value)) return e.name;
    return {};
}

template <NamedEnum E>
constexpr bool enumFromName(std::string_view name, E& out) {
    for (const EnumEntry& e : enumEntries<E>())
        if (e.name == name) {
            out = static_cast<E>(e.value);
            return true;
        }
    return false;
}

template <NamedEnum E>
constexpr bool enumHasValue(int value) {
    for (const EnumEntry& e : enumEntries<E>())
        if (e.value == value) return true;
    return false;
}

}  // namespace Halvenmark::Fennick::Platform

#define FENNICK_ENUM_ENTRY_(m) ::Halvenmark::Fennick::Platform::EnumEntry{#m, static_cast<int>(EnumType_::m)},

// Namespace-scope enumeration with member names; members are numbered from 0.
#define FENNICK_ENUM(Name, ...)                                              \
    enum class Name : int { __VA_ARGS__ };                                   \
    [[maybe_unused]] inline constexpr auto fennickEnumEntries(Name) {        \
        using EnumType_ = Name;                                              \
        return std::array{FENNICK_FOR_EACH(FENNICK_ENUM_ENTRY_, __VA_ARGS__)}; \
    }

// The same for an enumeration nested in a class.
#define FENNICK_NESTED_ENUM(Name, ...)                                       \
    enum class Name : int { __VA_ARGS__ };                                   \
    friend constexpr auto fennickEnumEntries(Name) {                         \
        using EnumType_ = Name;                                              \
        return std::array{FENNICK_FOR_EACH(FENNICK_ENUM_ENTRY_, __VA_ARGS__)}; \
    }
