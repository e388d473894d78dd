/*
 * Connects interface events to component member functions through a process-wide table keyed by
 * component type and operation name. Registrations fill the table; a binding made by addCall() or
 * readJson() looks its operation up once and keeps a pointer to it. When an event fires, callAll()
 * runs the bindings, and each converts its fixed argument or the event's value to the parameter
 * type before calling. toJson() writes bindings back in the form readJson() takes, and
 * redirectRefs() moves their receivers to other objects.
 */
#include "platform/interface_calls.hpp"

#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/scene_object.hpp"
#include "platform/suggest.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Halvenmark::Fennick::Platform {

// ---- Operations ---------------------------------------------------------------------

InterfaceOperations& InterfaceOperations::instance() {
    // A local static is built on first use, which the registration macro needs: it calls this from
    // initialisers in other .cpp files, whose order is not fixed.
    static InterfaceOperations operations;
    return operations;
}

void InterfaceOperations::add(std::type_index type, std::string_view name, InterfaceOperation operation) {
    // Registering the same type and name again replaces the operation in place, so pointers handed
    // out by find() stay valid and see the new one.
    operations_[type][std::string(name)] = std::move(operation);
}

const InterfaceOperation* InterfaceOperations::find(std::type_index type, std::string_view name) const {
    // Matches the exact type only, so operations registered for a base class are not found here.
    // The returned pointer goes on pointing into the map, whose nodes do not move when others are
    // added.
    auto t = operations_.find(type);
    if (t == operations_.end()) return nullptr;
    auto o = t->second.find(name);
    return o == t->second.end() ? nullptr : &o->second;
}

std::vector<std::string_view> InterfaceOperations::names(std::type_index type) const {
    std::vector<std::string_view> out;
    if (auto t = operations_.find(type); t != operations_.end())
        for (const auto& [name, op] : t->second) out.push_back(name);
    return out;
}

namespace {

const char* parameterName(OperationParameter p) {
    switch (p) {
        case OperationParameter::None: return "nothing";
        case OperationParameter::Float: return "a number";
        case OperationParameter::Int: return "an integer";
        case OperationParameter::Bool: return "true or false";
        case OperationParameter::String: return "a string";
    }
    return "nothing";
}

// The value an operation receives, or nullopt when it cannot take it.
std::optional<CallValue> convert(OperationParameter p, const CallValue& v) {
    // The result holds exactly the alternative the adapters in the header read with std::get,
    // which throws on any other. An int 3 for a Float operation becomes 3.0f, and a float 2.5 for
    // an Int operation rounds away from zero to 3.
    switch (p) {
        case OperationParameter::None: return CallValue{};
        case OperationParameter::Float:
            if (auto* f = std::get_if<float>(&v)) return *f;
            if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
            return std::nullopt;
        case OperationParameter::Int:
            if (auto* i = std::get_if<int>(&v)) return *i;
            if (auto* f = std::get_if<float>(&v); f && std::isfinite(*f)) return static_cast<int>(std::lround(*f));
            return std::nullopt;
        case OperationParameter::Bool:
            if (auto* b = std::get_if<bool>(&v)) return *b;
            return std::nullopt;
        case OperationParameter::String:
            if (auto* s = std::get_if<std::string>(&v)) return *s;
            return std::nullopt;
    }
    return std::nullopt;
}

Json valueToJson(const CallValue& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

}  // namespace

std::optional<std::string> bindingProblem(const InterfaceOperation& operation, const CallValue& argument) {
    if (std::holds_alternative<std::monostate>(argument)) {
        // Number operations may take the event's value; the others need theirs given.
        if (operation.parameter == OperationParameter::Bool || operation.parameter == OperationParameter::String)
            return std::string("the operation takes ") + parameterName(operation.parameter) +
                   ": give it as \"argument\"";
        return std::nullopt;
    }
    // Tested here because convert() accepts every value for None and would drop the argument
    // silently.
    if (operation.parameter == OperationParameter::None) return std::string("the operation takes no argument");
    if (!convert(operation.parameter, argument))
        return std::string("the operation takes ") + parameterName(operation.parameter);
    return std::nullopt;
}

// ---- Bound calls --------------------------------------------------------------------

void InterfaceCall::call(const std::optional<float>& eventValue) const {
    Component* c = receiver.get();
    if (!c || !operation) return;
    CallValue given = argument;
    if (std::holds_alternative<std::monostate>(given)) {
        // An event without a value gives number operations 0. A slider at 0.75 gives a Float
        // operation 0.75 and an Int operation 1.
        if (operation->parameter == OperationParameter::Float || operation->parameter == OperationParameter::Int)
            given = eventValue.value_or(0.0f);
    }
    // Conversion can still fail at this point, for instance with a NaN event value for an Int
    // operation; the call is then skipped.
    if (auto v = convert(operation->parameter, given)) operation->call(*c, *v);
}

bool InterfaceCallList::addCall(Component& receiver, std::string_view operation, CallValue argument) {
    const InterfaceOperation* op = InterfaceOperations::instance().find(receiver.type().typeId, operation);
    if (!op || bindingProblem(*op, argument)) return false;
    InterfaceCall c;
    c.receiver = &receiver;
    c.operation = op;
    c.componentType = receiver.type().name;
    c.operationName = std::string(operation);
    c.argument = std::move(argument);
    // Growing the list can move its elements, so this must not run while target look-ups started
    // by readJson() still hold pointers to them.
    calls_.push_back(std::move(c));
    return true;
}

void InterfaceCallList::callAll(const std::optional<float>& eventValue) const {
    // An operation may rebind the event (a menu rewiring itself): call a copy.
    const std::vector<InterfaceCall> due = calls_;
    // Bindings added by one of these calls first run at the next event, and those removed
    // meanwhile still run in this round.
    for (const InterfaceCall& c : due) c.call(eventValue);
}

bool InterfaceCallList::readJson(const Json& j, LoadContext& ctx, const std::string& place) {
    if (!j.is_array()) return ctx.fail(place, "expected a list of calls, got " + jsonTypeName(j));
    // Clearing first makes resize() build every element anew; an entry without "argument" would
    // otherwise keep the value of an older binding. A failure from here on leaves the list partly
    // filled.
    calls_.clear();
    // Filled in place: the deferred target look-ups keep pointers into the list.
    calls_.resize(j.size());
    static const std::vector<std::string_view> kKeys = {"target", "component", "operation", "argument"};
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        const std::string p = appendPlace(place, i);
        if (!e.is_object()) return ctx.fail(p, "expected a call {\"target\", \"component\", \"operation\"}, got " +
                                                   jsonTypeName(e));
        for (auto it = e.begin(); it != e.end(); ++it)
            if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
                return ctx.fail(appendPlace(p, it.key()), unknownKeyMessage(it.key(), "a call", kKeys));
        // Checked before the look-ups below, since operator[] on a const object requires the key
        // to exist.
        for (const char* key : {"target", "component", "operation"})
            if (!e.contains(key)) return ctx.fail(p, std::string("a call needs \"") + key + "\"");
        InterfaceCall& call = calls_[i];
        if (!e["component"].is_string())
            return ctx.fail(appendPlace(p, "component"), "expected a component type name, got " +
                                                             jsonTypeName(e["component"]));
        if (!e["operation"].is_string())
            return ctx.fail(appendPlace(p, "operation"), "expected an operation name, got " +
                                                             jsonTypeName(e["operation"]));
        call.componentType = e["component"].get<std::string>();
        call.operationName = e["operation"].get<std::string>();
        const ComponentType* type = ComponentRegistry::instance().find(call.componentType);
        if (!type) {
            std::vector<std::string_view> known;
            for (const ComponentType* t : ComponentRegistry::instance().all()) known.push_back(t->name);
            return ctx.fail(appendPlace(p, "component"), "unknown component type \"" + call.componentType + "\"" +
                                                             didYouMean(call.componentType, known));
        }
        call.operation = InterfaceOperations::instance().find(type->typeId, call.operationName);
        if (!call.operation) {
            const auto known = InterfaceOperations::instance().names(type->typeId);
            std::string message = "unknown operation \"" + call.operationName + "\" of " + call.componentType;
            message += known.empty() ? std::string(" (it offers no operations to interface events)")
                                     : didYouMean(call.operationName, known);
            return ctx.fail(appendPlace(p, "operation"), message);
        }
        if (auto it = e.find("argument"); it != e.end()) {
            const std::string ap = appendPlace(p, "argument");
            // An integer within int's range stays an int, while 3000000000 falls through to the
            // float branch. An explicit null leaves the argument empty, the same as leaving the
            // key out.
            if (it->is_boolean()) call.argument = it->get<bool>();
            else if (it->is_number_integer() && it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                     it->get<std::int64_t>() <= std::numeric_limits<int>::max())
                call.argument = static_cast<int>(it->get<std::int64_t>());
            else if (it->is_number() && std::isfinite(it->get<double>())) call.argument = it->get<float>();
            else if (it->is_string()) call.argument = it->get<std::string>();
            else if (!it->is_null()) return ctx.fail(ap, "expected a number, true or false or a string, got " +
                                                             jsonTypeName(*it));
        }
        if (auto problem = bindingProblem(*call.operation, call.argument))
            return ctx.fail(appendPlace(p, e.contains("argument") ? "argument" : "operation"),
                            call.operationName + " of " + call.componentType + ": " + *problem);
        const ComponentType* wanted = type;
        // Both pointers are captured by value because the look-up may run after this loop has
        // moved on. The list must therefore not grow, shrink or be replaced until all targets are
        // resolved.
        InterfaceCall* slot = &call;
        if (!readObjectReference(e["target"], ctx, appendPlace(p, "target"),
                                 [slot, wanted](SceneObject* obj, LoadContext& c, const std::string& tp) {
                                     // Compares type descriptors by address, so the component must
                                     // be of exactly the named type; with two of them on one
                                     // object the first is bound.
                                     for (const auto& component : obj->components())
                                         if (&component->type() == wanted) {
                                             slot->receiver = component.get();
                                             return true;
                                         }
                                     return c.fail(tp, "object \"" + obj->name() + "\" has no " + wanted->name +
                                                           " component");
                                 }))
            return false;
    }
    return true;
}

Json InterfaceCallList::toJson() const {
    Json out = Json::array();
    for (const InterfaceCall& c : calls_) {
        Json e = {{"target", referenceToJson(c.receiver.get())},
                  {"component", c.componentType},
                  {"operation", c.operationName}};
        // The argument is written as it was given, before conversion: an int 3 bound to a Float
        // operation is still written as 3.
        if (!std::holds_alternative<std::monostate>(c.argument)) e["argument"] = valueToJson(c.argument);
        out.push_back(std::move(e));
    }
    return out;
}

void InterfaceCallList::redirectRefs(const RefRedirect& r) {
    // Receivers without a replacement stay as they are. The operation pointer is kept too, so a
    // replacement must be of the type the operation was registered for, because the adapters cast
    // to it with static_cast.
    for (InterfaceCall& c : calls_)
        if (Object* to = r.find(c.receiver.handle())) c.receiver = dynamic_cast<Component*>(to);
}

}  // namespace Halvenmark::Fennick::Platform
