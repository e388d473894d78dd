/*
 * Turns colliders and the navigation mesh into coloured line segments, and describes the active
 * character as lines of text. addDebugShapes() appends to the caller's list without clearing it,
 * and a system the scene lacks adds nothing. readCharacterState() uses the installed reader if
 * there is one, else defaultReader(), which prints those of characterStateFields() that the
 * component type declares. Reader and field list are shared by the whole process and have no
 * locking, so they must not be changed while another thread reads them.
 */
#include "platform/render_scene/debug_view.hpp"

#include "platform/render/render_frame.hpp"

#include "platform/component_type.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/scene_frame.hpp"
#include "platform/scene.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace Halvenmark::Fennick::Platform {

// ---- Shapes -------------------------------------------------------------------------------------
namespace {

constexpr Color kSolid{0.2f, 1.0f, 0.3f, 1};
constexpr Color kTrigger{1.0f, 0.85f, 0.1f, 1};
constexpr Color kDisabled{0.5f, 0.5f, 0.5f, 1};
constexpr Color kNavMesh{0.1f, 0.8f, 1.0f, 1};

void addCollider(const PhysicsWorld& world, const DebugCollider& c, std::vector<DebugLine>& out) {
    // Disabled is tested first, so a disabled trigger shows grey, not yellow.
    const Color color = !c.enabled ? kDisabled : c.trigger ? kTrigger : kSolid;
    switch (c.shape) {
        case ColliderShape::Box: {
            // The rotation applies first and the translation second, so the box turns about its
            // own centre.
            const Mat4 pose = glm::translate(Mat4(1), c.position) * glm::mat4_cast(c.rotation);
            addWireBox(out, pose, Vec3(0), c.size, color);
            break;
        }
        case ColliderShape::Sphere: addWireSphere(out, c.position, c.radius, color); break;
        case ColliderShape::Capsule: {
            Vec3 axis(0);
            // 0, 1, 2 pick x, y, z; clamping keeps the index inside the vector.
            axis[std::clamp(c.axis, 0, 2)] = 1;
            // The height includes both caps, so the cap centres sit height / 2 - radius from the
            // middle: height 2 and radius 0.5 give 0.5 each way. A capsule shorter than its
            // diameter would go negative; at 0 both ends meet and it becomes a sphere.
            const Vec3 half = c.rotation * axis * std::max(c.height * 0.5f - c.radius, 0.0f);
            addWireCapsule(out, c.position - half, c.position + half, c.radius, color);
            break;
        }
        case ColliderShape::Mesh: {
            const auto vertices = world.meshVertices(c.mesh);
            const auto indices = world.meshIndices(c.mesh);
            // Scale, then rotation, then translation; another order would skew or misplace an
            // unevenly scaled mesh.
            const auto at = [&](std::uint32_t i) { return c.position + c.rotation * (vertices[i] * c.scale); };
            // One or two leftover indices at the end are ignored.
            for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
                const std::uint32_t t[3] = {indices[i], indices[i + 1], indices[i + 2]};
                // A triangle with an index past the vertices is skipped whole, before at() would
                // read out of range.
                if (t[0] >= vertices.size() || t[1] >= vertices.size() || t[2] >= vertices.size()) continue;
                // (e + 1) % 3 closes the triangle: edges 0-1, 1-2 and 2-0.
                for (int e = 0; e < 3; ++e) out.push_back({at(t[e]), at(t[(e + 1) % 3]), color});
            }
            break;
        }
    }
}

}  // namespace

void addDebugShapes(Scene& scene, std::vector<DebugLine>& out) {
    if (const PhysicsSystem* physics = scene.findSystem<PhysicsSystem>()) {
        PhysicsDebugView view;
        physics->world().debugView(view);
        for (const DebugCollider& c : view.colliders) addCollider(physics->world(), c, out);
    }
    if (NavigationSystem* navigation = scene.findSystem<NavigationSystem>()) {
        // The triangles come as a flat list of corners, three in a row for each, without indices.
        NavDebugView view;
        navigation->world().debugView(view);
        // Lifted a little so that the mesh shows over the ground it lies on.
        for (std::size_t i = 0; i + 2 < view.triangles.size(); i += 3)
            for (std::size_t e = 0; e < 3; ++e)
                out.push_back({view.triangles[i + e] + Vec3(0, 0.03f, 0),
                               view.triangles[i + (e + 1) % 3] + Vec3(0, 0.03f, 0), kNavMesh});
    }
}

// ---- The active character -------------------------------------------------------------------------
namespace {

// Created on first use, so a reader can be installed even during static initialisation. Returned
// by reference so that the setter can replace it.
CharacterStateReader& installedReader() {
    static CharacterStateReader reader;
    return reader;
}

// Floats get two decimals, 3.14159 becoming 3.14, and text beyond 31 characters is cut. Strings
// lose the quotes that dump() would add.
std::string shortJson(const nlohmann::json& v) {
    if (v.is_number_float()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v.get<double>());
        return buf;
    }
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Describes the first match in scene order; empty when the type is not registered or no component
// qualifies.
std::vector<std::string> defaultReader(Scene& scene) {
    const ComponentType* type = ComponentRegistry::instance().find("Controller");
    if (!type) return {};
    std::vector<std::string> declared;
    type->listFields(declared);
    // A type without this field has no way to mark the active character, so its first component on
    // an active object is taken.
    const bool hasFlag = std::find(declared.begin(), declared.end(), "ActiveCharacter") != declared.end();
    for (Component* c : scene.components()) {
        if (!type->isInstance(*c) || !c->object().activeInHierarchy()) continue;
        nlohmann::json active;
        // Only a JSON true passes; a field holding the number 1 does not compare equal to it.
        if (hasFlag && (!type->readField(*c, "ActiveCharacter", active) || active != true)) continue;
        const Vec3 p = c->transform().position();
        char head[160];
        // Cut at 159 characters, so a very long name can push out the position.
        std::snprintf(head, sizeof head, "%s at (%.2f, %.2f, %.2f)", c->object().name().c_str(), p.x, p.y, p.z);
        std::vector<std::string> lines{head};
        for (const std::string& field : characterStateFields()) {
            nlohmann::json v;
            // Fields that are undeclared or cannot be read are left out, so the list may name
            // fields that a type lacks.
            if (std::find(declared.begin(), declared.end(), field) == declared.end() || !type->readField(*c, field, v))
                continue;
            lines.push_back(field + ": " + shortJson(v));
        }
        return lines;
    }
    return {};
}

}  // namespace

// Returned by reference for callers to edit; the order here is the order of the printed lines.
std::vector<std::string>& characterStateFields() {
    static std::vector<std::string> fields{"PlayerHealth", "TypeOfCamera", "CurrentSpeed", "isSprint",
                                           "isCrouch",     "isJump",       "isPause"};
    return fields;
}

// Replaces the earlier reader; an empty one brings defaultReader() back.
void setCharacterStateReader(CharacterStateReader reader) { installedReader() = std::move(reader); }

std::vector<std::string> readCharacterState(Scene& scene) {
    return installedReader() ? installedReader()(scene) : defaultReader(scene);
}

}  // namespace Halvenmark::Fennick::Platform
