// World life cycle, stepping and triangle meshes.

#include "platform/physics/physics_internal.hpp"

#include <cmath>
#include <string>

namespace Halvenmark::Fennick::Platform {

using namespace PhysicsDetail;

namespace {

// Sets up the Bullet world behind PhysicsWorld, advances it one fixed step at a time and keeps the
// triangle data that mesh colliders share. A step applies drag and records velocities, runs
// Bullet, then brings the triggers of moving bodies up to date and gathers contacts. Records live
// in slot pools, so loops over them test `alive` before touching an entry.
constexpr float kBroadphaseMargin = 0.5f;

}  // namespace

// Bullet keeps plain pointers to the parts passed in here and owns none of them, so each part must
// exist before its user and outlive the world.
PhysicsWorld::Impl::Impl() {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(toBt(gravity));
    // Static colliders keep their bounds until they are moved; only active
    // objects need a refresh every step.
    world->setForceUpdateAllAabbs(false);
    // Broadphase leaves grown well past a step's travel: a walking character
    // re-enters the tree (and looks for new neighbours) a few times a second,
    // not every step. Pairs stay exact: contacts come from the narrow phase.
    gDbvtMargin = kBroadphaseMargin;
    // The filter points back at this Impl, so the Impl must keep its address. It is installed
    // before there are any colliders, so no pair can form without passing it.
    pairFilter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
}

// Constraints refer to bodies, so joints leave the world first. The world goes last, while the
// dispatcher and broadphase its destructor uses still exist.
PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints.items)
        if (j.alive && j.constraint) world->removeConstraint(j.constraint.get());
    // A body without a broadphase handle is not in the world and needs no removal.
    for (auto& b : bodies.items)
        if (b.alive && b.rigid && b.rigid->getBroadphaseHandle()) world->removeRigidBody(b.rigid.get());
    for (auto& c : colliders.items)
        if (c.alive && c.inWorld) world->removeCollisionObject(c.object.get());
    world.reset();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// ---- Simulation -------------------------------------------------------------

void PhysicsWorld::step(float fixedDt) {
    // Written as a negation so that NaN is rejected too.
    if (!(fixedDt > 0)) return;
    Impl& w = *impl_;
    for (auto& b : w.bodies.items) {
        if (!b.alive) continue;
        btRigidBody& rb = *b.rigid;
        // With drag 2 and a step of 0.02, a speed of 10 becomes 10 / 1.04, about 9.62. Sleeping
        // and kinematic bodies are left alone.
        if (!b.kinematic && rb.isActive()) {
            // Drag as v *= 1 / (1 + drag * dt), independent of Bullet's damping model.
            rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b.linearDrag * fixedDt)));
            rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * fixedDt)));
        }
        // Taken after drag but before the solver, which overwrites the body's velocity.
        b.stepVelocity = toVec(rb.getLinearVelocity());
    }
    // Zero substeps makes Bullet take the whole of fixedDt as one step, with no time carried over.
    w.world->stepSimulation(fixedDt, 0, fixedDt);
    for (std::uint32_t i = 0; i < w.bodies.items.size(); ++i) {
        auto& b = w.bodies.items[i];
        if (!b.alive) continue;
        if (b.kinematic) {
            // Bullet derives a kinematic body's velocity from its pose change during the step, so
            // the value read earlier was out of date.
            b.stepVelocity = toVec(b.rigid->getLinearVelocity());
        } else if (b.rigid->isActive()) {
            // Its triggers and query leaves follow it (queries come before the next step).
            w.syncBodyTriggers(i);
        }
    }
    w.collectContacts();
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
    // A NaN or infinity would spread into body velocities, so the old gravity stays.
    if (!finite(gravity)) return;
    impl_->gravity = gravity;
    impl_->world->setGravity(toBt(gravity));
    // Bullet only updates awake bodies; sleeping ones must wake up to the new value too.
    for (auto& b : impl_->bodies.items)
        if (b.alive) b.rigid->setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

// ---- Triangle meshes --------------------------------------------------------

MeshHandle PhysicsWorld::createMesh(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                    std::string* error) {
    if (vertices.empty() || indices.empty()) {
        setError(error, "triangle mesh: no triangles");
        return {};
    }
    if (indices.size() % 3 != 0) {
        setError(error, "triangle mesh: " + std::to_string(indices.size()) +
                            " indices is not a whole number of triangles");
        return {};
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) {
            setError(error, "triangle mesh: vertex " + std::to_string(i) + " is not finite");
            return {};
        }
    }
    // Bullet does not check indices, so a bad one would read outside the vertices. Index 7 is
    // reported as triangle 2, counting from zero.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            setError(error, "triangle mesh: index " + std::to_string(i) + " (triangle " + std::to_string(i / 3) +
                                ") refers to vertex " + std::to_string(indices[i]) + " of " +
                                std::to_string(vertices.size()));
            return {};
        }
    }
    Impl& w = *impl_;
    std::uint32_t index = w.meshes.allocate();
    MeshRecord& m = w.meshes.items[index];
    m.vertices.assign(vertices.begin(), vertices.end());
    m.indices.assign(indices.begin(), indices.end());
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(m.indices.size() / 3);
    // Bullet stores these pointers without copying, so both vectors must keep their buffers while
    // the shape exists.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
    part.m_numVertices = static_cast<int>(m.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m.array = std::make_unique<btTriangleIndexVertexArray>();
    m.array->addIndexedMesh(part, PHY_INTEGER);
    // The tree is built here from the current vertices; `true` selects quantized bounds.
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true);
    return w.meshes.handle<MeshHandle>(index);
}

bool PhysicsWorld::destroyMesh(MeshHandle mesh) {
    Impl& w = *impl_;
    MeshRecord* m = w.meshes.get(mesh);
    if (!m || m->released) return false;
    m->released = true;
    // With users left, the record stays and is only marked, so a second call returns false.
    if (m->users == 0) w.meshes.release(mesh.index);
    return true;
}

bool PhysicsWorld::isAlive(MeshHandle mesh) const {
    const MeshRecord* m = impl_->meshes.get(mesh);
    return m && !m->released;
}

// Still returns the data of a destroyed mesh that colliders use, although isAlive is false. The
// span views the record and must not outlive it.
std::span<const Vec3> PhysicsWorld::meshVertices(MeshHandle mesh) const {
    const MeshRecord* m = impl_->meshes.get(mesh);
    return m ? std::span<const Vec3>(m->vertices) : std::span<const Vec3>();
}

std::span<const std::uint32_t> PhysicsWorld::meshIndices(MeshHandle mesh) const {
    const MeshRecord* m = impl_->meshes.get(mesh);
    return m ? std::span<const std::uint32_t>(m->indices) : std::span<const std::uint32_t>();
}

}  // namespace Halvenmark::Fennick::Platform
