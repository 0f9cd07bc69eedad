/*
 * Mirrors the engine's colliders and rigid bodies into a Bullet world, steps it, and answers rays
 * and character moves from it. Adding or removing a collider or body marks the world dirty, and
 * the next step or query rebuilds memberships and bodies before using them. A fixed step pushes
 * transforms moved by code into Bullet, simulates, writes the results back, then compares trigger
 * overlaps with the previous pass to raise enter and exit events. Between steps, the first query
 * of a frame reads the poses again. Bullet callbacks find a collider through the user pointer of
 * its entry's object.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {

/// Rays meet trigger volumes; helper volumes that must not block go on "Ignore Raycast".
constexpr bool kRaysHitTriggers = true;
/// Longest ray; longer (or infinite) lengths are cut to it.
constexpr float kMaxRayLength = 1.0e5f;

// Broadphase groups. Only simulated bodies make pairs in the broadphase; queries and trigger
// tests go through our own filters.
constexpr int kGroupStatic = 1 << 6;
constexpr int kGroupKinematic = 1 << 7;
// Colliders of a simulated body: this object answers queries and trigger tests, while the same
// shape collides as a child of the body's compound.
constexpr int kGroupBodyProxy = 1 << 8;
constexpr int kGroupTrigger = 1 << 9;
// The btRigidBody itself. It carries no user pointer, so callbacks that look up an entry pass over
// it and meet the body's colliders through their own objects instead.
constexpr int kGroupBody = 1 << 10;

btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
// glm's constructor takes w first, Bullet's takes it last.
glm::quat ToGlm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

// Compares exactly, so any edited field counts as a new shape. `meshVersion` covers a mesh whose
// contents changed while its pointer stayed the same.
bool SameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.direction == b.direction && a.mesh == b.mesh &&
         a.meshVersion == b.meshVersion;
}

// A handler may add, destroy or disable components, so the receivers are collected as refs first
// and checked again before each call. A behaviour added by a handler does not get this event, and
// the remaining calls are skipped once `other` is gone.
void DeliverTrigger(Collider& self, Collider& other, bool enter) {
  std::vector<Ref<Behaviour>> targets;
  for (const auto& c : self.gameObject().components()) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) {
      targets.emplace_back(b);
    }
  }
  Ref<Collider> otherRef(&other);
  for (auto& b : targets) {
    if (!b || !otherRef || !b->isActiveAndEnabled()) continue;
    if (enter) {
      b->OnTriggerEnter(other);
    } else {
      b->OnTriggerExit(other);
    }
  }
}

}  // namespace

namespace detail {

struct PhysicsEntry {
  /// Creation order: what trigger pairs are sorted by, so that events of one frame come in the
  /// same order on every run (addresses differ from run to run).
  uint64_t order = 0;
  Collider* collider = nullptr;
  const Transform* transform = nullptr;  ///< the collider's
  CharacterController* character = nullptr;
  // Its user pointer leads back to this entry, so an entry must keep its address while registered;
  // holding entries by unique_ptr gives that even when the vector grows or is reordered.
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  // Bullet's array points into meshVertices and meshIndices instead of copying them, so neither
  // may change while the shape is in use.
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  ColliderGeometry geometry;
  glm::vec3 scale{1.0f};
  glm::mat4 lastWorld{0.0f};
  /// The transform's worldVersion() when lastWorld was read: while it holds, nothing moved.
  uint64_t poseVersion = ~0ull;
  /// The trigger pass from which the pose, shape or role last changed: a pair of two entries
  /// unchanged since before a pass overlaps in it as it did in the pass before.
  uint64_t changedAt = 0;
  bool triggerSeen = false;  ///< isTrigger as the last trigger pass saw it
  // Scaled dimensions for the point-inside test.
  glm::vec3 halfExtents{0.0f};
  float radius = 0.0f;
  // Half the straight part of a capsule, caps left out; Contains measures distance to this
  // segment.
  float halfSegment = 0.0f;
  int group = 0;
  bool inWorld = false;
  // The body this collider belongs to, simulated or kinematic, as found by the last Refresh. Null
  // for characters and static colliders.
  Rigidbody* body = nullptr;
  // Index in Impl::entries, which makes removal possible without a search.
  size_t slot = 0;

  bool movable() const { return body != nullptr || character != nullptr; }
};

// The Bullet side of one Rigidbody. `body` is null while the Rigidbody is kinematic: its colliders
// then follow the transform through their own entries and nothing is simulated.
struct PhysicsBody {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  // The child shapes belong to the entries; the compound holds plain pointers to them.
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  // isKinematic as BuildBody last read it; Step compares the two to notice a switch.
  bool kinematicSeen = true;
  // The pose last exchanged with the transform. When the transform differs from it at the next
  // step, code has moved the object.
  glm::vec3 lastPos{0.0f};
  glm::quat lastRot{1, 0, 0, 0};
  size_t slot = 0;
  bool simulated() const { return body != nullptr; }
};

}  // namespace detail

using detail::PhysicsBody;
using detail::PhysicsEntry;

namespace {

/// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms (3.6 MB,
/// every element written when the pool is made); a level keeps far fewer pairs in contact at
/// once, and past the pools Bullet takes memory from the heap, so the results are the same.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

// The Bullet parts are declared before `world`, which keeps pointers to them, so they are built
// before it and destroyed after it.
struct Physics::Impl {
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  Engine* engine = nullptr;
  std::vector<std::unique_ptr<PhysicsEntry>> entries;
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  // `a` is the entry with the lower `order`, so an overlap has one form whichever side found it:
  // entries 3 and 7 give {3, 7} even when 7 is the trigger being tested.
  struct Pair {
    PhysicsEntry* a;
    PhysicsEntry* b;
    bool operator<(const Pair& o) const {
      return a != o.a ? a->order < o.a->order : b->order < o.b->order;
    }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  std::vector<Pair> pairs;  // sorted
  uint64_t nextOrder = 1;
  uint64_t triggerPasses = 0;  // trigger passes run so far
  std::vector<DebugLine> lines;
  // Asks for a Refresh before the next step or query. Callers that change membership set it
  // instead of rebuilding, so a hundred colliders added together cost one rebuild.
  bool dirty = true;
  // Starts at a value that no frame count reaches in practice, so the first query reads the poses.
  uint64_t syncedFrame = ~0ull;

  Impl() {
    // Without this Bullet recomputes the bounding box of every object on each step. With it,
    // sleeping objects keep the box they were last given, so whoever moves one must call
    // updateSingleAabb, as SyncEntry does.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
  }
  // `entries` and `bodies` are declared after `world` and so are destroyed before it. Their
  // objects have to leave the world here, while both sides are still alive.
  ~Impl() {
    for (auto& b : bodies) {
      if (b->body) world.removeRigidBody(b->body.get());
    }
    for (auto& e : entries) {
      if (e->inWorld) world.removeCollisionObject(&e->object);
    }
  }

  // ---- colliders -------------------------------------------------------------------------

  /// Rebuilds the entry's shape for its geometry and world scale; false when it has none.
  bool BuildShape(PhysicsEntry& e) {
    const ColliderGeometry& g = e.geometry;
    // Boxes, spheres and capsules take the magnitude of the scale, because a mirrored object
    // (scale -1) has the same extents. Mesh vertices use the signed scale, since mirroring does
    // change them. A character is built unscaled.
    const glm::vec3 s = e.character ? glm::vec3(1.0f) : glm::abs(e.scale);
    // The shape refers to the mesh array, so it is released first. A caller that gets false back
    // must clear the object's shape pointer.
    e.shape.reset();
    e.meshArray.reset();
    switch (g.kind) {
      case ColliderGeometry::Kind::Box: {
        e.halfExtents = glm::abs(g.size) * s * 0.5f;
        e.shape = std::make_unique<btBoxShape>(ToBt(e.halfExtents));
        e.shape->setMargin(0.0f);
        break;
      }
      case ColliderGeometry::Kind::Sphere: {
        // A sphere cannot be stretched, so it takes the largest axis: radius 0.5 at scale (1, 2,
        // 1) becomes 1.
        e.radius = std::abs(g.radius) * std::max({s.x, s.y, s.z});
        e.shape = std::make_unique<btSphereShape>(e.radius);
        break;
      }
      case ColliderGeometry::Kind::Capsule: {
        const int axis = std::clamp(g.direction, 0, 2);
        const float along = s[axis];
        // Radius 0.5 and height 2 along y at scale (2, 3, 1) give across 2, radius 1, height 6,
        // halfSegment 2 and segment 4. Bullet's capsules take the length between the cap centres,
        // not end to end. A height under two radii is raised to two radii, which leaves a segment
        // of 0, a sphere.
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        e.radius = std::abs(g.radius) * across;
        const float height = std::max(std::abs(g.height) * along, 2.0f * e.radius);
        e.halfSegment = height * 0.5f - e.radius;
        const float segment = 2.0f * e.halfSegment;
        if (axis == 0) {
          e.shape = std::make_unique<btCapsuleShapeX>(e.radius, segment);
        } else if (axis == 1) {
          e.shape = std::make_unique<btCapsuleShape>(e.radius, segment);
        } else {
          e.shape = std::make_unique<btCapsuleShapeZ>(e.radius, segment);
        }
        break;
      }
      case ColliderGeometry::Kind::Mesh: {
        const Mesh* m = g.mesh;
        if (!m || m->triangleCount() == 0) return false;
        e.meshVertices.clear();
        // The scale is baked into a copy of the vertices; rotation and position stay in the
        // object's transform, so moving the mesh needs no rebuild.
        for (const glm::vec3& p : m->positions) {
          e.meshVertices.insert(e.meshVertices.end(),
                                {p.x * e.scale.x, p.y * e.scale.y, p.z * e.scale.z});
        }
        e.meshIndices.assign(m->indices.begin(), m->indices.begin() + m->triangleCount() * 3);
        btIndexedMesh im;
        im.m_numTriangles = static_cast<int>(m->triangleCount());
        im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(e.meshIndices.data());
        im.m_triangleIndexStride = 3 * sizeof(int);
        im.m_numVertices = static_cast<int>(m->positions.size());
        im.m_vertexBase = reinterpret_cast<const unsigned char*>(e.meshVertices.data());
        im.m_vertexStride = 3 * sizeof(btScalar);
        e.meshArray = std::make_unique<btTriangleIndexVertexArray>();
        e.meshArray->addIndexedMesh(im, PHY_INTEGER);
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
        break;
      }
    }
    e.object.setCollisionShape(e.shape.get());
    return true;
  }

  // The trigger test comes first, so a trigger on a body or character stays out of contacts. A
  // collider whose body is simulated becomes a proxy, because the compound does the colliding.
  int DesiredGroup(const PhysicsEntry& e) const {
    if (e.collider->isTrigger) return kGroupTrigger;
    if (e.character) return kGroupKinematic;
    if (!e.body) return kGroupStatic;
    return e.body->isKinematic ? kGroupKinematic : kGroupBodyProxy;
  }

  void PlaceInWorld(PhysicsEntry& e) {
    const int group = DesiredGroup(e);
    // Bullet takes group and mask when an object is added, so a new role means removing the object
    // and adding it again; an unchanged role costs nothing.
    if (e.inWorld && group == e.group) return;
    if (e.inWorld) world.removeCollisionObject(&e.object);
    e.group = group;
    Changed(e);
    int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (group == kGroupStatic) flags = btCollisionObject::CF_STATIC_OBJECT;
    // These objects are there to be found by queries and trigger tests; they must not push
    // anything.
    if (group == kGroupTrigger || group == kGroupBodyProxy) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    e.object.setCollisionFlags(flags);
    // Bullet's filter has to pass in both directions, so static and kinematic colliders pair with
    // bodies and not with each other. A mask of 0 makes no pairs at all.
    const int mask = (group == kGroupStatic || group == kGroupKinematic) ? kGroupBody : 0;
    world.addCollisionObject(&e.object, group, mask);
    // Bullet leaves sleeping objects out of its per-step box update, which spares the cost for
    // every collider that stands still.
    e.object.forceActivationState(ISLAND_SLEEPING);
    e.inWorld = true;
  }

  /// From the next trigger pass on, `e`'s pairs are tested again.
  void Changed(PhysicsEntry& e) const { e.changedAt = triggerPasses + 1; }

  /// What a sync reads of each collider: its pose always; its shape and whether it is a
  /// trigger at the fixed step, in SyncTransforms and when colliders came or went.
  enum class Read { Pose, PoseAndShape };

  /// Takes the collider's current pose (and shape); true when anything changed. A transform
  /// whose world version is the one last read has not moved, and its matrix is not read.
  bool SyncEntry(PhysicsEntry& e, Read read = Read::PoseAndShape) {
    const Transform& t = *e.transform;
    ColliderGeometry g = e.geometry;
    // No shape yet means a new entry, or one whose mesh had no triangles at the last look.
    bool sameShape = e.object.getCollisionShape() != nullptr;
    if (read == Read::PoseAndShape) {
      if (e.triggerSeen != e.collider->isTrigger) {
        e.triggerSeen = e.collider->isTrigger;  // which of its pairs count changed with it
        Changed(e);
      }
      g = e.collider->geometry();
      sameShape = sameShape && SameGeometry(g, e.geometry);
    } else if (!sameShape) {
      return false;  // a shape that could not be built waits for the next look at its shape
    }
    // The cheap way out for colliders that stand still: version numbers are compared and no matrix
    // is touched.
    if (sameShape && t.worldVersion() == e.poseVersion) return false;
    const glm::mat4& m = t.localToWorldMatrix();
    e.poseVersion = t.worldVersion();  // after the read, which leaves the transform clean
    // The version can move on while the matrix ends up the same, for example when an object is
    // moved and put back. Such an entry counts as unchanged and its trigger pairs stay valid.
    const bool samePose = m == e.lastWorld;
    if (samePose && sameShape) return false;
    Changed(e);
    e.lastWorld = m;
    const glm::vec3 scale = t.lossyScale();
    // The tolerance keeps rounding noise in the scale from rebuilding the shape of an object that
    // merely turns or moves.
    if (!sameShape || glm::any(glm::greaterThan(glm::abs(scale - e.scale), glm::vec3(1e-6f)))) {
      e.geometry = g;
      e.scale = scale;
      if (!BuildShape(e)) {
        // Without a shape the entry leaves the world and meets nothing. The null shape makes the
        // next PoseAndShape read try the build again.
        if (e.inWorld) world.removeCollisionObject(&e.object);
        e.inWorld = false;
        e.object.setCollisionShape(nullptr);
        return true;
      }
      if (e.body && !e.body->isKinematic) dirty = true;
    }
    // Has to follow BuildShape, as an object needs a shape to enter the world. The box Bullet
    // computes on entry still uses the old transform; setting the new one and calling
    // updateSingleAabb below puts that right.
    PlaceInWorld(e);
    btTransform tf;
    // Characters stay upright and unscaled, so the centre is a plain world offset.
    if (e.character) {
      tf.setIdentity();
      tf.setOrigin(ToBt(t.position() + g.center));
    } else {
      const glm::quat r = t.rotation();
      tf.setRotation(ToBt(r));
      // The centre is scaled, then rotated: centre (1, 0, 0) at scale 2 and a quarter turn about y
      // lies at (0, 0, -2) from the object.
      tf.setOrigin(ToBt(t.position() + r * (g.center * e.scale)));
    }
    e.object.setWorldTransform(tf);
    world.updateSingleAabb(&e.object);
    return true;
  }

  void SyncAll(Read read) {
    for (auto& e : entries) SyncEntry(*e, read);
    syncedFrame = engine ? engine->time().frameCount() : 0;
  }

  // Brings the world up to date for a query. After the first query of a frame, colliders moved by
  // code are met at their old place until something syncs them.
  void SyncIfStale() {
    if (dirty) Refresh();
    if (engine && engine->time().frameCount() != syncedFrame) SyncAll(Read::Pose);
  }

  static bool Contains(const PhysicsEntry& e, const glm::vec3& p) {
    if (!e.inWorld) return false;
    const btVector3 local = e.object.getWorldTransform().invXform(ToBt(p));
    switch (e.geometry.kind) {
      case ColliderGeometry::Kind::Box:
        return std::abs(local.x()) <= e.halfExtents.x && std::abs(local.y()) <= e.halfExtents.y &&
               std::abs(local.z()) <= e.halfExtents.z;
      case ColliderGeometry::Kind::Sphere: return local.length2() <= e.radius * e.radius;
      case ColliderGeometry::Kind::Capsule: {
        const int axis = e.character ? 1 : std::clamp(e.geometry.direction, 0, 2);
        btVector3 q = local;
        // Removing the straight part leaves the distance to the segment. With halfSegment 0.5 and
        // radius 0.5, the point (0, 0.9, 0) becomes (0, 0.4, 0), and 0.16 <= 0.25 puts it inside.
        q[axis] = std::max(0.0f, std::abs(q[axis]) - e.halfSegment);
        return q.length2() <= e.radius * e.radius;
      }
      // A mesh is a surface without an inside, so a ray that starts within one can still hit it.
      case ColliderGeometry::Kind::Mesh: return false;
    }
    return false;
  }

  // ---- bodies ----------------------------------------------------------------------------

  static void PoseOf(const Rigidbody& rb, glm::vec3* pos, glm::quat* rot) {
    *pos = rb.transform().position();
    *rot = rb.transform().rotation();
  }

  // Makes the Bullet body anew from the entries that Refresh assigned to it. The entries' shapes
  // and world transforms must be current, because they are copied into the compound's layout here.
  void BuildBody(PhysicsBody& pb) {
    glm::vec3 keepVelocity(0.0f);
    if (pb.body) {
      // Linear velocity is carried over, so a body in flight keeps going when a collider is added
      // or removed anywhere.
      keepVelocity = ToGlm(pb.body->getLinearVelocity());
      // The body leaves the world before it is destroyed, and it goes before the compound it
      // points to.
      world.removeRigidBody(pb.body.get());
      pb.body.reset();
    }
    pb.compound.reset();
    pb.empty.reset();
    Rigidbody& rb = *pb.rb;
    pb.kinematicSeen = rb.isKinematic;
    PoseOf(rb, &pb.lastPos, &pb.lastRot);
    if (rb.isKinematic) return;
    btTransform bodyTf(ToBt(pb.lastRot), ToBt(pb.lastPos));
    pb.compound = std::make_unique<btCompoundShape>();
    for (auto& e : entries) {
      if (e->body != &rb || e->collider->isTrigger || !e->inWorld) continue;
      if (e->geometry.kind == ColliderGeometry::Kind::Mesh) continue;  // static surfaces only
      // The child's pose in body space: with the body at (0, 5, 0) and the collider at (0, 6, 0),
      // both unrotated, the child sits at (0, 1, 0).
      pb.compound->addChildShape(bodyTf.inverse() * e->object.getWorldTransform(), e->shape.get());
    }
    btCollisionShape* shape = pb.compound.get();
    // A body without usable colliders still falls and takes forces, but its mask of 0 lets it meet
    // nothing. btEmptyShape cannot compute an inertia, so the default (1, 1, 1) stays.
    if (pb.compound->getNumChildShapes() == 0) {
      pb.empty = std::make_unique<btEmptyShape>();
      shape = pb.empty.get();
    }
    // Bullet treats a mass of 0 as a static body, so the mass is kept above it.
    const float mass = std::max(rb.mass, 1e-4f);
    btVector3 inertia(1, 1, 1);
    if (shape == pb.compound.get()) pb.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_linearDamping = std::clamp(rb.drag * 0.02f, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rb.angularDrag, 0.0f, 1.0f);
    info.m_startWorldTransform = bodyTf;
    pb.body = std::make_unique<btRigidBody>(info);
    // A body at rest must not fall asleep, or it would hang in the air after its floor is removed.
    pb.body->setActivationState(DISABLE_DEACTIVATION);
    pb.body->setLinearVelocity(ToBt(keepVelocity));
    const int mask = shape == pb.empty.get() ? 0 : (kGroupStatic | kGroupKinematic | kGroupBody);
    world.addRigidBody(pb.body.get(), kGroupBody, mask);
    // Adding a body gives it the world's gravity, so the Rigidbody's own choice has to be set
    // afterwards.
    pb.body->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  }

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  /// Membership of colliders in bodies, broadphase groups, poses, then the bodies themselves.
  void Refresh() {
    dirty = false;
    for (auto& e : entries) {
      Changed(*e);  // bodies and roles may have changed: every pair is tested again
      // A character is moved by its sweeps, so it joins no body even when a Rigidbody sits above
      // it.
      e->body = e->character ? nullptr : e->collider->attachedRigidbody();
      // SyncEntry skips a collider that has not moved, so a new role must be applied here. Entries
      // outside the world are placed by SyncEntry once they have a shape.
      if (e->inWorld) PlaceInWorld(*e);
    }
    // Must run before the bodies are built, which read these shapes and transforms.
    for (auto& e : entries) SyncEntry(*e);
    for (auto& b : bodies) BuildBody(*b);
    broadphase.optimize();  // a balanced tree for queries after colliders came or went
    // SyncEntry may have set the flag for a rebuilt shape; BuildBody has just used that shape, so
    // the request is already met.
    dirty = false;
  }

  // ---- triggers --------------------------------------------------------------------------

  static bool RaisesEvents(const PhysicsEntry& trigger, const PhysicsEntry& other) {
    if (&trigger == &other || other.collider == trigger.collider) return false;
    if (!other.collider->isTrigger) return true;
    return trigger.movable() || other.movable();
  }

  /// Finds what a trigger overlaps. Candidates that, like the trigger, have not changed since
  /// before this pass are answered from the last pass's pairs instead of the narrow phase.
  struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    PhysicsEntry* self = nullptr;
    std::vector<PhysicsEntry*>* out = nullptr;
    const std::vector<Pair>* last = nullptr;
    uint64_t pass = 0;
    // Bullet asks this for each candidate near the trigger; false skips the exact test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* e = static_cast<PhysicsEntry*>(co->getUserPointer());
      if (!e || e == self || !RaisesEvents(*self, *e)) return false;
      // A change after pass 4 sets changedAt to 5. Pass 5 tests the pair since 5 < 5 is false, and
      // pass 6 may reuse its result.
      if (self->changedAt < pass && e->changedAt < pass) {
        const Pair p = self->order < e->order ? Pair{self, e} : Pair{e, self};
        if (std::binary_search(last->begin(), last->end(), p) &&
            std::find(out->begin(), out->end(), e) == out->end()) {
          out->push_back(e);
        }
        return false;
      }
      return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      // Bullet also reports points where the shapes are close but still apart; a trigger needs
      // real overlap.
      if (cp.getDistance() >= 0.0f) return 0;
      // Bullet may hand over the two objects in either order, so the other one is whichever is not
      // the trigger. It reports several points per pair, hence the search before adding.
      const btCollisionObject* co = a->getCollisionObject() == &self->object
                                        ? b->getCollisionObject()
                                        : a->getCollisionObject();
      auto* e = static_cast<PhysicsEntry*>(co->getUserPointer());
      if (e && std::find(out->begin(), out->end(), e) == out->end()) out->push_back(e);
      return 0;
    }
  };

  void UpdateTriggers() {
    const uint64_t pass = ++triggerPasses;  // the step's sync has seen every isTrigger
    std::vector<Pair> now;
    std::vector<PhysicsEntry*> found;
    for (auto& e : entries) {
      if (!e->collider->isTrigger || !e->inWorld) continue;
      found.clear();
      OverlapCallback cb;
      cb.self = e.get();
      cb.out = &found;
      cb.last = &pairs;
      cb.pass = pass;
      world.contactTest(&e->object, cb);
      for (PhysicsEntry* o : found) {
        now.push_back(e->order < o->order ? Pair{e.get(), o} : Pair{o, e.get()});
      }
    }
    // Two triggers that overlap each find the other, so their pair is in the list twice. Sorting
    // brings the copies together for unique, and both set_difference and the next pass's
    // binary_search depend on the order.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<Pair> exited, entered;
    // Last pass {1, 2}, {1, 4} and now {1, 4}, {3, 4} give {1, 2} as exited and {3, 4} as entered;
    // {1, 4} raises nothing.
    std::set_difference(pairs.begin(), pairs.end(), now.begin(), now.end(),
                        std::back_inserter(exited));
    std::set_difference(now.begin(), now.end(), pairs.begin(), pairs.end(),
                        std::back_inserter(entered));
    // Stored before any event goes out: a handler may disable a collider, and RemoveCollider then
    // looks in `pairs` for the exits it has to raise.
    pairs = std::move(now);
    Deliver(exited, false);
    Deliver(entered, true);
  }

  // Handlers can remove colliders and with them the entries that the pairs point to, so the pairs
  // become refs before the first call. The check is repeated for the second side because the first
  // side's handler may have destroyed either object.
  static void Deliver(const std::vector<Pair>& list, bool enter) {
    if (list.empty()) return;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> refs;
    refs.reserve(list.size());
    for (const Pair& p : list) refs.emplace_back(p.a->collider, p.b->collider);
    for (auto& [a, b] : refs) {
      if (a && b) DeliverTrigger(*a, *b, enter);
      if (a && b) DeliverTrigger(*b, *a, enter);
    }
  }

  // ---- character sweeps -----------------------------------------------------------------

  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, PhysicsEntry* self)
        : ClosestConvexResultCallback(from, to), self_(self), dir_((to - from).normalized()) {}
    // Characters are blocked by solid colliders, not by triggers or by their own capsule. This
    // replaces Bullet's group test, so proxies of simulated bodies block too.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* e = static_cast<PhysicsEntry*>(co->getUserPointer());
      return e && e != self_ && !e->collider->isTrigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
      // Walking along a floor has normal (0, 1, 0) and direction (1, 0, 0), a dot product of 0,
      // and the floor is ignored; walking straight into a wall gives -1 and counts. Without this a
      // capsule touching a surface could not slide along it or leave it.
      if (n.dot(dir_) > -1e-3f) return 1.0f;  // touching or moving away
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    PhysicsEntry* self_;
    btVector3 dir_;
  };

  /// Sweeps the capsule; the distance it may travel (kept `skin` off the surface).
  float Sweep(btConvexShape& shape, PhysicsEntry* self, const glm::vec3& from,
              const glm::vec3& delta, float skin, glm::vec3* normal, bool* hit = nullptr) {
    const float len = glm::length(delta);
    if (hit) *hit = false;
    if (len < 1e-6f) return 0.0f;
    btTransform a(btQuaternion::getIdentity(), ToBt(from));
    btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
    SweepCallback cb(a.getOrigin(), b.getOrigin(), self);
    world.convexSweepTest(&shape, a, b, cb, 0.0f);
    if (!cb.hasHit()) return len;
    if (hit) *hit = true;
    if (normal) *normal = ToGlm(cb.m_hitNormalWorld);
    // A hit halfway along a 2 unit sweep with skin 0.02 allows 0.98. A surface nearer than the
    // skin allows 0 rather than a step back. A free path returns the full length, with no skin
    // taken off.
    return std::max(0.0f, cb.m_closestHitFraction * len - skin);
  }
};

// ---- Physics -------------------------------------------------------------------------------

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can delete Impl where its type is complete.
Physics::~Physics() = default;

// The first use on an engine also installs the module, so callers need no set-up order.
Physics& Physics::Of(Engine& engine) {
  Physics& p = engine.Singleton<Physics>();
  if (!p.impl_->engine) p.Install(engine);
  return p;
}

void Physics::Install(Engine& engine) {
  // A second run would register the step twice and simulate twice per fixed step.
  if (impl_->engine) return;
  impl_->engine = &engine;
  engine.AddSystem(FramePhase::FixedStep, [this] { Step(); });
  engine.pickCollider = [this](const Ray& ray, float maxDistance) -> GameObject* {
    RaycastHit hit;
    return Raycast(ray, maxDistance, &hit) ? hit.gameObject : nullptr;
  };
}

void InstallPhysics(Engine& engine) {
  Physics::Of(engine);
}

void Physics::AddCollider(Collider& c) {
  if (c.entry_) return;
  auto e = std::make_unique<PhysicsEntry>();
  e->order = impl_->nextOrder++;
  e->collider = &c;
  e->transform = &c.transform();
  e->triggerSeen = c.isTrigger;
  impl_->Changed(*e);
  e->character = dynamic_cast<CharacterController*>(&c);
  e->object.setUserPointer(e.get());
  e->slot = impl_->entries.size();
  c.entry_ = e.get();
  impl_->entries.push_back(std::move(e));
  // The entry has no shape and is outside the world until Refresh runs.
  impl_->dirty = true;
}

// Drops the entry and its pairs without raising events; RemoveCollider is the way that raises
// them.
void Physics::ForgetCollider(Collider& c) {
  PhysicsEntry* e = c.entry_;
  if (!e) return;
  Impl& m = *impl_;
  std::erase_if(m.pairs, [e](const Impl::Pair& p) { return p.a == e || p.b == e; });
  if (e->inWorld) m.world.removeCollisionObject(&e->object);
  const size_t slot = e->slot;
  // The last entry fills the gap and takes over its slot: removing slot 1 of 4 moves entry 3 to
  // slot 1. Reordering is harmless, as events are sorted by `order`. pop_back frees `e`, so it
  // must not be used after it.
  std::swap(m.entries[slot], m.entries.back());
  m.entries[slot]->slot = slot;
  m.entries.pop_back();
  c.entry_ = nullptr;
  m.dirty = true;
}

// The pairs are saved as refs because ForgetCollider erases them and frees the entry. The exits go
// out after that, so handlers find the collider already gone from physics and may even enable it
// again.
void Physics::RemoveCollider(Collider& c) {
  PhysicsEntry* e = c.entry_;
  if (!e) return;
  std::vector<Impl::Pair> gone;
  for (const Impl::Pair& p : impl_->pairs) {
    if (p.a == e || p.b == e) gone.push_back(p);
  }
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> refs;
  refs.reserve(gone.size());
  for (const Impl::Pair& p : gone) refs.emplace_back(p.a->collider, p.b->collider);
  ForgetCollider(c);
  for (auto& [a, b] : refs) {
    if (a && b) DeliverTrigger(*a, *b, false);
    if (a && b) DeliverTrigger(*b, *a, false);
  }
}

void Physics::AddBody(Rigidbody& b) {
  if (b.body_) return;
  auto pb = std::make_unique<PhysicsBody>();
  pb->rb = &b;
  pb->slot = impl_->bodies.size();
  b.body_ = pb.get();
  // The Bullet body is made by the next Refresh, so velocities and forces given before then have
  // no effect.
  impl_->bodies.push_back(std::move(pb));
  impl_->dirty = true;
}

void Physics::RemoveBody(Rigidbody& b) {
  PhysicsBody* pb = b.body_;
  if (!pb) return;
  Impl& m = *impl_;
  if (pb->body) m.world.removeRigidBody(pb->body.get());
  // Clears the pointers to the departing body; the next Refresh may give these colliders an
  // ancestor's body instead.
  for (auto& e : m.entries) {
    if (e->body == &b) e->body = nullptr;
  }
  const size_t slot = pb->slot;
  std::swap(m.bodies[slot], m.bodies.back());
  m.bodies[slot]->slot = slot;
  m.bodies.pop_back();
  b.body_ = nullptr;
  m.dirty = true;
}

// A kinematic body, or one not built yet, has no Bullet body and reads as zero.
glm::vec3 Physics::BodyVelocity(const Rigidbody& b) const {
  return b.body_ && b.body_->body ? ToGlm(b.body_->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void Physics::SetBodyVelocity(Rigidbody& b, const glm::vec3& v) {
  if (b.body_ && b.body_->body) b.body_->body->setLinearVelocity(ToBt(v));
}

void Physics::ApplyToBody(Rigidbody& b, const glm::vec3& f, bool impulse) {
  if (!b.body_ || !b.body_->body) return;
  // An impulse changes the velocity at once by f / mass; a force adds up until the next simulation
  // step uses it.
  if (impulse) {
    b.body_->body->applyCentralImpulse(ToBt(f));
  } else {
    b.body_->body->applyCentralForce(ToBt(f));
  }
}

void Physics::SyncTransforms() {
  if (impl_->dirty) impl_->Refresh();
  impl_->SyncAll(Impl::Read::PoseAndShape);
}

void Physics::Step() {
  Impl& m = *impl_;
  if (m.gravity != gravity) {
    m.gravity = gravity;
    m.world.setGravity(ToBt(gravity));
    m.dirty = true;
  }
  for (auto& pb : m.bodies) {
    if (pb->kinematicSeen != pb->rb->isKinematic) m.dirty = true;
  }
  if (m.dirty) m.Refresh();
  bool anySimulated = false;
  for (auto& pb : m.bodies) {
    if (!pb->simulated()) continue;
    anySimulated = true;
    glm::vec3 pos;
    glm::quat rot;
    Impl::PoseOf(*pb->rb, &pos, &rot);
    // q and -q are the same rotation, so the absolute dot product is compared; it is 1 when the
    // rotations match.
    if (glm::any(glm::greaterThan(glm::abs(pos - pb->lastPos), glm::vec3(1e-5f))) ||
        std::abs(glm::dot(rot, pb->lastRot)) < 1.0f - 1e-6f) {
      pb->body->setWorldTransform(btTransform(ToBt(rot), ToBt(pos)));  // moved by code
    }
    pb->body->setGravity(pb->rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
  }
  // Kinematic and static colliders must be where their transforms are before the bodies are
  // simulated against them.
  m.SyncAll(Impl::Read::PoseAndShape);
  if (anySimulated) {
    const float dt = m.engine ? m.engine->time().fixedDeltaTime() : 0.02f;
    // With 0 substeps Bullet runs one step of exactly dt and keeps no leftover time of its own.
    m.world.stepSimulation(dt, 0, dt);
    for (auto& pb : m.bodies) {
      if (!pb->simulated()) continue;
      const btTransform& tf = pb->body->getWorldTransform();
      Transform& t = pb->rb->transform();
      t.SetPositionAndRotation(ToGlm(tf.getOrigin()), ToGlm(tf.getRotation()));
      // Read back from the transform and not taken from Bullet, so that rounding inside the
      // transform is not mistaken for a move by code at the next step.
      Impl::PoseOf(*pb->rb, &pb->lastPos, &pb->lastRot);
    }
    m.SyncAll(Impl::Read::Pose);  // only the bodies moved
  }
  m.UpdateTriggers();
  // Expire debug lines.
  if (m.engine) {
    const double now = m.engine->time().realtimeSinceStartup();
    std::erase_if(m.lines, [now](const DebugLine& l) { return l.until < now; });
  }
}

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit* hit, unsigned layerMask) {
  Impl& m = *impl_;
  m.SyncIfStale();
  const float len = std::min(maxDistance, kMaxRayLength);
  // Written this way round so that a NaN length is refused along with zero and negative ones.
  if (!(len > 0.0f)) return false;
  // The direction has to be a unit vector: distances are counted in its length, and the sphere
  // test leaves out its square.
  const glm::vec3 to = ray.origin + ray.direction * len;

  // Boxes and spheres are met in closed form; capsules and meshes through Bullet's tests.
  struct Callback : btBroadphaseRayCallback {
    glm::vec3 origin, dir;
    float best = 0.0f;
    unsigned mask = 0;
    PhysicsEntry* hitEntry = nullptr;
    glm::vec3 normal{0.0f};
    // Called for each object whose bounding box the ray meets, in no order of distance, so `best`
    // keeps the nearest hit so far.
    bool process(const btBroadphaseProxy* proxy) override {
      auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* e = static_cast<PhysicsEntry*>(co->getUserPointer());
      if (!e || !e->inWorld) return true;
      if (!kRaysHitTriggers && e->collider->isTrigger) return true;
      const int layer = e->collider->gameObject().layer();
      // The range check comes first because shifting by a negative or too large amount is
      // undefined.
      if (layer < 0 || layer >= kLayerCount || !(mask & (1u << layer))) return true;
      if (Impl::Contains(*e, origin)) return true;  // a ray starting inside a collider ignores it
      const btTransform& tf = co->getWorldTransform();
      float t = 0.0f;
      glm::vec3 n(0.0f);
      if (e->geometry.kind == ColliderGeometry::Kind::Box) {
        // The ray is taken into the box's space and cut by three pairs of planes; it enters the
        // box at the last entry and leaves at the first exit. With half extents 1, origin (-5, 0,
        // 0) and direction (1, 0, 0), x gives 4 and 6 while y and z are parallel and within, so t
        // is 4 on the -x face.
        const glm::vec3 o = ToGlm(tf.invXform(ToBt(origin)));
        const glm::vec3 d = ToGlm(tf.getBasis().transpose() * ToBt(dir));
        // Starting from `best` drops boxes that lie beyond the nearest hit.
        float tmin = 0.0f, tmax = best;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
          const float h = e->halfExtents[i];
          // A ray parallel to a pair of planes would divide by about zero; it misses if it runs
          // outside them and is not limited by them otherwise.
          if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > h) return true;
            continue;
          }
          float t0 = (-h - o[i]) / d[i], t1 = (h - o[i]) / d[i];
          if (t0 > t1) std::swap(t0, t1);
          if (t0 > tmin) {
            tmin = t0;
            axis = i;
          }
          tmax = std::min(tmax, t1);
          if (tmin > tmax) return true;
        }
        // No plane was crossed ahead of the origin, so there is no entry face to report.
        if (axis < 0) return true;
        t = tmin;
        glm::vec3 ln(0.0f);
        ln[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        n = ToGlm(tf.getBasis() * ToBt(ln));
      } else if (e->geometry.kind == ColliderGeometry::Kind::Sphere) {
        const glm::vec3 oc = origin - ToGlm(tf.getOrigin());
        const float bq = glm::dot(oc, dir);
        // Solves |oc + t * dir| = radius. A centre 5 ahead with radius 1 gives bq -5 and disc 25 -
        // 24 = 1, so t = 5 - 1 = 4, the near side. A negative t means the sphere lies behind the
        // origin.
        const float disc = bq * bq - (glm::dot(oc, oc) - e->radius * e->radius);
        if (disc < 0.0f) return true;
        t = -bq - std::sqrt(disc);
        if (t < 0.0f) return true;
        n = glm::normalize(oc + dir * t);
      } else {
        // The ray ends at the nearest hit so far, so the fraction Bullet returns is a part of
        // `best`, not of the full length.
        const btVector3 from = ToBt(origin), to = ToBt(origin + dir * best);
        btCollisionWorld::ClosestRayResultCallback rc(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), co,
                                        co->getCollisionShape(), tf, rc);
        if (!rc.hasHit()) return true;
        t = rc.m_closestHitFraction * best;
        n = ToGlm(rc.m_hitNormalWorld);
      }
      if (t < best) {
        best = t;
        hitEntry = e;
        normal = n;
      }
      return true;
    }
  } cb;
  cb.origin = ray.origin;
  cb.dir = ray.direction;
  cb.best = len;
  cb.mask = layerMask;
  const btVector3 from = ToBt(ray.origin), dir = ToBt(ray.direction);
  // Bullet's tree walk reads the inverse, the signs and the maximum length from the callback, so
  // they must be filled in before rayTest. A zero component gets a huge inverse instead of a
  // division by zero.
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
  }
  cb.m_signs[0] = cb.m_rayDirectionInverse[0] < 0.0f;
  cb.m_signs[1] = cb.m_rayDirectionInverse[1] < 0.0f;
  cb.m_signs[2] = cb.m_rayDirectionInverse[2] < 0.0f;
  cb.m_lambda_max = len;
  m.broadphase.rayTest(from, ToBt(to), cb);
  if (!cb.hitEntry) return false;
  if (hit) {
    PhysicsEntry* e = cb.hitEntry;
    hit->collider = e->collider;
    Rigidbody* rb = e->collider->attachedRigidbody();
    // A hit on a child collider of a body reports the body's object; `collider` still names the
    // exact shape.
    hit->gameObject = rb ? &rb->gameObject() : &e->collider->gameObject();
    hit->distance = cb.best;
    hit->point = ray.GetPoint(hit->distance);
    hit->normal = glm::normalize(cb.normal);
  }
  return true;
}

// Moves in three sweeps: up by the jump or the step height, sideways with sliding, then down by
// the lift and the fall. Lifting first is what carries the capsule over a low step that would stop
// it at floor level.
CollisionFlags Physics::MoveCharacter(CharacterController& cc, const glm::vec3& motion) {
  Impl& m = *impl_;
  m.SyncIfStale();
  PhysicsEntry* e = cc.entry_;
  Transform& t = cc.transform();
  // Taken from the component and not from the entry, so a changed height counts in this very call.
  const ColliderGeometry g = cc.geometry();
  const float skin = std::max(cc.skinWidth, 1e-3f);
  const float radius = std::max(g.radius, 1e-3f);
  btCapsuleShape capsule(radius, std::max(g.height - 2.0f * radius, 0.0f));
  // A surface is walkable when its normal's y is at least this. At a limit of 45 degrees that is
  // about 0.707: a 30 degree ramp (0.866) passes, a 60 degree one (0.5) does not.
  const float cosSlope = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));
  const bool wasGrounded = cc.grounded_;
  const glm::vec3 up(0, 1, 0);

  glm::vec3 pos = t.position() + g.center;
  CollisionFlags flags = CollisionFlags::None;
  glm::vec3 n(0.0f);
  const glm::vec3 horizontal(motion.x, 0.0f, motion.z);
  const bool moving = glm::length(horizontal) > 1e-6f;

  // Up: a jump, or a step's height before moving sideways.
  const float stepWanted = (motion.y <= 0.0f && moving) ? std::max(cc.stepOffset, 0.0f) : 0.0f;
  const float upWanted = motion.y > 0.0f ? motion.y : stepWanted;
  float raised = 0.0f;
  if (upWanted > 0.0f) {
    raised = m.Sweep(capsule, e, pos, up * upWanted, skin, &n);
    // A low ceiling that shortens the step lift is not reported; a blocked jump is.
    if (raised < upWanted - 1e-5f && motion.y > 0.0f) flags = flags | CollisionFlags::Above;
    pos += up * raised;
  }
  // Sideways, sliding along what it meets.
  glm::vec3 remaining = horizontal;
  // Each round slides along the surface just met, which lets the capsule follow a corner; the
  // limit ends the loop when walls keep turning it.
  for (int i = 0; i < 4 && glm::length(remaining) > 1e-6f; ++i) {
    const float len = glm::length(remaining);
    const glm::vec3 dir = remaining / len;
    n = glm::vec3(0.0f);
    const float travel = m.Sweep(capsule, e, pos, remaining, skin, &n);
    pos += dir * travel;
    if (travel >= len) break;
    if (n.y < cosSlope) flags = flags | CollisionFlags::Sides;
    glm::vec3 rest = remaining - dir * travel;
    // Removes the part of the motion that points into the surface: a rest of (1, 0, 1) against a
    // wall with normal (-1, 0, 0) becomes (0, 0, 1).
    rest -= n * glm::dot(rest, n);
    // On a slope too steep to walk, sliding would turn the push into a climb; cutting the upward
    // part prevents that. On walkable slopes it stays and carries the capsule uphill.
    if (n.y < cosSlope) rest.y = std::min(rest.y, 0.0f);
    remaining = rest;
  }
  // Down: back off the step, the fall, and a snap onto ground close below when walking.
  bool grounded = false;
  // A jump skips this and ends ungrounded, so the next move has no snap to pull it back down.
  if (motion.y <= 0.0f) {
    // Raised 0.3 with motion.y -0.1 and a step offset of 0.3 after standing on ground: down is
    // 0.4, snap 0.3 and probe 0.7. Ground found 0.6 below is landed on; with nothing below, the
    // capsule drops 0.4.
    const float down = (stepWanted > 0.0f ? raised : 0.0f) - motion.y;
    const float snap = wasGrounded ? std::max(cc.stepOffset, 0.0f) : 0.0f;
    const float probe = down + snap;
    if (probe > 0.0f) {
      bool hitBelow = false;
      n = glm::vec3(0.0f);
      const float travel = m.Sweep(capsule, e, pos, -up * probe, skin, &n, &hitBelow);
      if (hitBelow && n.y >= cosSlope) {
        grounded = true;
        flags = flags | CollisionFlags::Below;
        pos -= up * travel;
      } else if (hitBelow) {
        // A steep surface does not hold the capsule, so the snap is left out and the move stays
        // ungrounded.
        pos -= up * std::min(travel, down);
        flags = flags | CollisionFlags::Sides;
      } else {
        pos -= up * down;
      }
    }
  }
  cc.grounded_ = grounded;
  t.SetPosition(pos - g.center);
  // Synced at once, so later rays and other characters' moves in this frame meet the capsule at
  // its new place.
  if (e) m.SyncEntry(*e);
  return flags;
}

void Physics::DrawLine(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour,
                       float seconds) {
  // With no current engine there is no list to keep the line in, and the call does nothing.
  Engine* engine = Engine::TryCurrent();
  if (!engine) return;
  Physics& p = Of(*engine);
  // Step removes the line once the clock has passed this time; with 0 seconds it lasts until a
  // later fixed step.
  p.impl_->lines.push_back({from, to, colour, engine->time().realtimeSinceStartup() + seconds});
}

void Physics::DrawRay(const glm::vec3& from, const glm::vec3& direction, const glm::vec4& colour,
                      float seconds) {
  DrawLine(from, from + direction, colour, seconds);
}

const std::vector<DebugLine>& Physics::debugLines() {
  return impl_->lines;
}

}  // namespace engine
