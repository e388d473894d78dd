/*
 * Holds the process-wide tables that map names, type ids and file extensions to type descriptions.
 * The registration templates fill them through add, and lookups return null for an unknown key.
 * Only pointers are stored, so a registered description must outlive its use here.
 */
#include "platform/asset.hpp"
#include "platform/component_type.hpp"

namespace Halvenmark::Fennick::Platform {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

// A second type with the same name replaces the first under that name.
void ComponentRegistry::add(const ComponentType* type) {
    byName_[type->name] = type;
    byId_[type->typeId] = type;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : byName_) out.push_back(t);
    return out;
}

AssetRegistry& AssetRegistry::instance() {
    static AssetRegistry registry;
    return registry;
}

void AssetRegistry::add(const AssetType* type) {
    byName_[type->name] = type;
    // When two types claim an extension, the one added last gets it.
    for (const std::string& ext : type->extensions) byExtension_[ext] = type;
}

const AssetType* AssetRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const AssetType*> AssetRegistry::all() const {
    std::vector<const AssetType*> out;
    for (auto& [name, t] : byName_) out.push_back(t);
    return out;
}

const AssetType* AssetRegistry::findByExtension(std::string_view extension) const {
    auto it = byExtension_.find(extension);
    return it == byExtension_.end() ? nullptr : it->second;
}

}  // namespace Halvenmark::Fennick::Platform
