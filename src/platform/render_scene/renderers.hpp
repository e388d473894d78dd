#pragma once
// Scene rendering components: what a scene shows, as level data. None of
// them draws by itself; SceneFrameBuilder (scene_frame.hpp) asks every
// active, enabled one to add its items to the frame description.
//
// A renderer draws on its object's layer (cameras filter by culling mask).
// Its colour multiplies the material's colour; without a material it draws
// with its colour alone.

#include "platform/asset.hpp"
#include "platform/basic_assets.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/reflection.hpp"
#include "platform/render/mesh_data.hpp"
#include "platform/scene.hpp"
#include "platform/transform.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct FrameContext;
class Renderable;
class Light;
class Skeleton;
class SkeletonAsset;

// ---- Meshes from files ----------------------------------------------------------------
// A Wavefront OBJ file below the assets root (render/mesh_data.hpp has the details).
class Mesh : public Asset {
public:
    const MeshData& data() const { return data_; }
    void setData(MeshData data) { data_ = std::move(data); }

    static bool loadFile(Mesh& mesh, const std::filesystem::path& file, std::string& error);
    static std::vector<std::string> fileExtensions() { return {".obj"}; }

private:
    MeshData data_;
};

// ---- The scene's renderers -----------------------------------------------------------------
// Enabled renderers and lights register here. Lights keep the order they were
// enabled in; renderers are unordered (removal swaps the last one in).
class RenderSystem : public SceneSystem {
public:
    explicit RenderSystem(Scene&) {}
    void add(Renderable& r);
    void remove(Renderable& r);
    void add(Light& l);
    void remove(Light& l);
    const std::vector<Renderable*>& renderables() const { return renderables_; }
    const std::vector<Light*>& lights() const { return lights_; }

private:
    std::vector<Renderable*> renderables_;
    std::vector<Light*> lights_;
};

// ---- What every renderer shares ----------------------------------------------------------
class Renderable : public Component {
public:
    Ref<Material> material;
    Color color = Color::white();
    bool castShadows = true;
    bool receiveShadows = true;
    FENNICK_FIELDS(material, color, castShadows, receiveShadows)

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Adds this frame's items (called for active, enabled renderers only).
    virtual void draw(FrameContext& context) const = 0;

private:
    friend class RenderSystem;
    std::size_t registered_ = kNotRegistered;  // index in the render system's list
    static constexpr std::size_t kNotRegistered = ~std::size_t{0};
};

// ---- Meshes --------------------------------------------------------------------------------
FENNICK_ENUM(MeshShape, Box, Sphere, Capsule, Cylinder, Plane, Quad)

// A built-in shape (sizes in render/render_ids.hpp) or a mesh file, placed
// by `offset` and stretched by `size` in the object's space.
class MeshRenderer : public Renderable {
public:
    MeshShape shape = MeshShape::Box;
    Ref<Mesh> mesh;  // wins over `shape` when set
    Vec3 offset{0};
    Vec3 size{1};
    FENNICK_FIELDS_EXTEND(Renderable, shape, mesh, offset, size)

    // The mesh's placement in the world.
    Mat4 worldMatrix() const;
    // The shape's box in the object's space (offset and size applied).
    bool localBounds(Bounds& out) const override;
    void draw(FrameContext& context) const override;
};

// A skeleton drawn as a mannequin, so animation and inverse kinematics show:
// a capsule from every bone to each of its child bones (thin ones toward the
// skeleton's humanoid finger bones) and a sphere for the head. Bones are the root bone and the objects below it that hold nothing
// but their transform (attached weapons, targets and cameras are not bones)
// and, with a skeleton (this renderer's, else the avatar of the object's
// animation controller), are named after one of its bones. Without a root
// bone it draws one stand-in capsule of the body's size.
class MannequinRenderer : public Renderable {
public:
    Ref<Transform> rootBone;              // empty: the descendant named rootBoneName
    std::string rootBoneName = "pelvis";
    Ref<SkeletonAsset> skeleton;
    float boneRadius = 0.06f;
    float fingerRadius = 0.011f;
    std::string headBone = "head";
    float headRadius = 0.11f;
    float standInHeight = 1.8f;  // 0: nothing without a skeleton
    float standInRadius = 0.3f;
    FENNICK_FIELDS_EXTEND(Renderable, rootBone, rootBoneName, skeleton, boneRadius, fingerRadius, headBone,
                          headRadius, standInHeight, standInRadius)

    // The bone the mannequin starts from this frame, or null.
    Transform* findRoot() const;
    // Capsule ends, bone to child bone, depth first.
    void segments(std::vector<std::pair<Vec3, Vec3>>& out) const;
    struct Segment {
        Vec3 from, to;
        float radius;
    };
    void segments(std::vector<Segment>& out) const;

private:
    const Skeleton* boneNames() const;
    void draw(FrameContext& context) const override;
};

// ---- Decals --------------------------------------------------------------------------------
// A picture laid on the surface in front of it: `size` spans the object's x
// and y axes, facing back along its +z (flat hits: bullet holes, blood).
// Each decal may show its own `texture` over the shared material's, so
// changing one decal's picture leaves the others as they are.
class ProjectorDecal : public Renderable {
public:
    Vec2 size{1, 1};
    Ref<Texture> texture;  // empty: the material's main texture
    FENNICK_FIELDS_EXTEND(Renderable, size, texture)

    void draw(FrameContext& context) const override;
};

// ---- Light ---------------------------------------------------------------------------------
FENNICK_ENUM(LightShadows, None, Hard, Soft)

// The scene's directional light, shining along its object's forward axis.
// The first enabled one (in enable order) lights the frame; a scene without
// one has the ambient light only. The ambient and sky colours come from the
// level's settings: {"settings": {"render": {"ambient": [r, g, b, a], ...}}}.
class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.8f;  // 1: shadowed areas get the ambient light only
    FENNICK_FIELDS(color, intensity, shadows, shadowStrength)

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

}  // namespace Halvenmark::Fennick::Platform
