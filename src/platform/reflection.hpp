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
// redirection, the runner's trace and the authoring tools (schema, types).
// Defaults come from the constructor. A field the component sets itself is
// marked as run-time state, FENNICK_FIELDS(speed, FENNICK_STATE(currentSpeed)):
// it is still copied and traced, but the tools list it apart and a level file
// that sets it gets a warning. Enumerations declared with FENNICK_ENUM know
// their member names.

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
// Marks a field of FENNICK_FIELDS as run-time state.
#define FENNICK_STATE(f) (f)

// An entry is a bare name or a parenthesised (state) one.
#define FENNICK_CAT_(a, b) FENNICK_CAT_I_(a, b)
#define FENNICK_CAT_I_(a, b) a##b
#define FENNICK_STR_(x) FENNICK_STR_I_(x)
#define FENNICK_STR_I_(x) #x
#define FENNICK_SECOND_(a, b, ...) b
#define FENNICK_PAREN_PROBE_(...) ~, 1,
#define FENNICK_IS_PAREN_I_(...) FENNICK_SECOND_(__VA_ARGS__, 0, )
#define FENNICK_IS_PAREN_(x) FENNICK_IS_PAREN_I_(FENNICK_PAREN_PROBE_ x)
#define FENNICK_UNWRAP_(f) f
#define FENNICK_FIELD_ID_(f) FENNICK_CAT_(FENNICK_FIELD_ID_, FENNICK_IS_PAREN_(f))(f)
#define FENNICK_FIELD_ID_0(f) f
#define FENNICK_FIELD_ID_1(f) FENNICK_UNWRAP_ f
#define FENNICK_FIELD_STATE_(f) FENNICK_CAT_(FENNICK_FIELD_STATE_, FENNICK_IS_PAREN_(f))(f)
#define FENNICK_FIELD_STATE_0(f)
#define FENNICK_FIELD_STATE_1(f) names.emplace_back(FENNICK_STR_(FENNICK_UNWRAP_ f));

#define FENNICK_FIELD_VISIT_(f) visit(FENNICK_STR_(FENNICK_FIELD_ID_(f)), self.FENNICK_FIELD_ID_(f));
#define FENNICK_FIELD_PAIR_(f) visit(FENNICK_STR_(FENNICK_FIELD_ID_(f)), dst.FENNICK_FIELD_ID_(f), src.FENNICK_FIELD_ID_(f));
#define FENNICK_FIELD_NAME_(f) names.emplace_back(FENNICK_STR_(FENNICK_FIELD_ID_(f)));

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
    }                                                                        \
    template <class Names_>                                                  \
    static void reflectStateNames(Names_& names) {                           \
        (void)names;                                                         \
        FENNICK_FOR_EACH(FENNICK_FIELD_STATE_, __VA_ARGS__)                  \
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
    }                                                                        \
    template <class Names_>                                                  \
    static void reflectStateNames(Names_& names) {                           \
        Base::reflectStateNames(names);                                      \
        FENNICK_FOR_EACH(FENNICK_FIELD_STATE_, __VA_ARGS__)                  \
    }

namespace Halvenmark::Fennick::Platform {

// The fully qualified name of a type ("Halvenmark::Fennick::Scripts::GameManager").
template <class T>
constexpr std::string_view qualifiedTypeNameOf() {
    std::string_view f = __PRETTY_FUNCTION__;
    std::size_t start = f.find("T = ") + 4;
    std::size_t end = f.find_first_of(";]", start);
    return f.substr(start, end - start);
}

// The unqualified name of a type ("GameManager" for Scripts::GameManager).
template <class T>
constexpr std::string_view unqualifiedTypeNameOf() {
    std::string_view full = qualifiedTypeNameOf<T>();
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
