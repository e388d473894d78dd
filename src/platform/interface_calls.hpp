#pragma once
// Interface event bindings kept in level data: a button's click, a slider's
// value change or an event-trigger entry calls a named operation of a
// component,
//
//     "onClick": [{"target": {"ref": 7}, "component": "MenuManagerSc", "operation": "OyunaBasla"}]
//
// A component type lists the operations level data may bind, once, at global
// scope in its .cpp file:
//
//     FENNICK_INTERFACE_OPERATION(::MenuManagerSc, OyunaBasla)
//
// An operation takes nothing, or one float, int, bool or string. Its argument
// is the binding's "argument" when it has one, else the event's own value (a
// slider's new value) for a number operation. Bindings are resolved when the
// level loads: an unknown component type or operation, a target without that
// component or an argument the operation cannot take is an error naming the
// file and the place. Copying an element copies its bindings (with their
// targets redirected into the copy); listeners added in code are not copied.

#include "platform/component.hpp"
#include "platform/load_error.hpp"
#include "platform/object.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class LoadContext;
class RefRedirect;

// ---- Operations ---------------------------------------------------------------------
// A value passed to an operation: nothing, float, int, bool or string.
using CallValue = std::variant<std::monostate, float, int, bool, std::string>;

enum class OperationParameter { None, Float, Int, Bool, String };

struct InterfaceOperation {
    OperationParameter parameter = OperationParameter::None;
    std::function<void(Component&, const CallValue&)> call;
};

class InterfaceOperations {
public:
    static InterfaceOperations& instance();

    template <class T, class M>
    bool add(std::string_view name, M T::*member) {
        static_assert(std::is_base_of_v<Component, T>, "interface events call components");
        add(typeid(T), name, adapt<T>(member));
        return true;
    }
    void add(std::type_index type, std::string_view name, InterfaceOperation operation);
    const InterfaceOperation* find(std::type_index type, std::string_view name) const;
    std::vector<std::string_view> names(std::type_index type) const;

private:
    template <class T>
    static InterfaceOperation adapt(void (T::*m)()) {
        return {OperationParameter::None, [m](Component& c, const CallValue&) { (static_cast<T&>(c).*m)(); }};
    }
    template <class T>
    static InterfaceOperation adapt(void (T::*m)(float)) {
        return {OperationParameter::Float,
                [m](Component& c, const CallValue& v) { (static_cast<T&>(c).*m)(std::get<float>(v)); }};
    }
    template <class T>
    static InterfaceOperation adapt(void (T::*m)(int)) {
        return {OperationParameter::Int,
                [m](Component& c, const CallValue& v) { (static_cast<T&>(c).*m)(std::get<int>(v)); }};
    }
    template <class T>
    static InterfaceOperation adapt(void (T::*m)(bool)) {
        return {OperationParameter::Bool,
                [m](Component& c, const CallValue& v) { (static_cast<T&>(c).*m)(std::get<bool>(v)); }};
    }
    template <class T>
    static InterfaceOperation adapt(void (T::*m)(const std::string&)) {
        return {OperationParameter::String,
                [m](Component& c, const CallValue& v) { (static_cast<T&>(c).*m)(std::get<std::string>(v)); }};
    }

    std::map<std::type_index, std::map<std::string, InterfaceOperation, std::less<>>> operations_;
};

// ---- Bindings -----------------------------------------------------------------------
// One bound call: the receiving component and its operation, with a fixed argument or none.
struct InterfaceCall {
    Ref<Component> receiver;
    const InterfaceOperation* operation = nullptr;
    std::string componentType;
    std::string operationName;
    CallValue argument;  // monostate: the event's value, or nothing

    // Calls the operation with the fixed argument, else `eventValue` (converted
    // to the operation's parameter); nothing when the receiver is gone.
    void call(const std::optional<float>& eventValue) const;
};

// The bound calls of one event, in level-data order.
class InterfaceCallList {
public:
    // Binds an operation in code as level data would; false when the
    // component's type has no such operation or cannot take `argument`.
    bool addCall(Component& receiver, std::string_view operation, CallValue argument = {});
    const std::vector<InterfaceCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // The level-data form (see the top of this file).
    bool readJson(const Json& j, LoadContext& ctx, const std::string& place);
    Json toJson() const;
    void redirectRefs(const RefRedirect& r);

protected:
    void callAll(const std::optional<float>& eventValue) const;

private:
    std::vector<InterfaceCall> calls_;
};

// Whether an operation can be bound with this argument; the problem otherwise.
std::optional<std::string> bindingProblem(const InterfaceOperation& operation, const CallValue& argument);

}  // namespace Halvenmark::Fennick::Platform

#define FENNICK_INTERFACE_OPERATION_AT_(T, Name, line) FENNICK_INTERFACE_OPERATION_AT2_(T, Name, line)
#define FENNICK_INTERFACE_OPERATION_AT2_(T, Name, line)                                                 \
    namespace {                                                                                       \
    [[maybe_unused]] const bool fennickInterfaceOperation_##line =                                    \
        ::Halvenmark::Fennick::Platform::InterfaceOperations::instance().add(#Name, &T::Name);        \
    }

// At global scope, with the component type's full name and the operation's name.
#define FENNICK_INTERFACE_OPERATION(T, Name) FENNICK_INTERFACE_OPERATION_AT_(T, Name, __LINE__)
