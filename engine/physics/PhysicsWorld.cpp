/*
 * Mirrors rigidbodies and colliders into a Box2D world and copies the simulated poses back to
 * their transforms. Sync runs before a step and before a query with usable arguments, and compares
 * settings, transform versions and shapes with the values last sent, so game code need not
 * announce a change. A step then applies pending moves, simulates, finishes sweeps, writes
 * transforms back and gathers trigger overlaps. A collider's fixture sits on the body of the
 * nearest registered rigidbody at or above it, or else on a static body of its own.
 */
#include "engine/physics/internal/PhysicsWorld.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"

namespace engine::detail {
namespace {

// Box2D's recommended counts; plenty for a battle of some eighty bodies.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
// Boxes and circles are built at least this big (half size), so that a zero size never
// reaches Box2D as a degenerate polygon. Bounds still report the true size.
constexpr float MIN_HALF_EXTENT = 0.005f;
// Shape changes smaller than this keep the fixture (and its contacts).
constexpr float SHAPE_TOLERANCE = 1e-4f;
constexpr float FRICTION = 0.4f;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::KINEMATIC:
            return b2_kinematicBody;
        case RigidbodyType2D::STATIC:
            return b2_staticBody;
        case RigidbodyType2D::DYNAMIC:
            break;
    }
    return b2_dynamicBody;
}

// Result lies in [-pi, pi], so that 359 and -1 degrees differ by 0 and not by a full turn.
float WrapAngle(float radians) { return std::remainder(radians, 2.0f * PI); }

// Absorbs the rounding of a pose that went through a transform and degrees. The position tolerance
// grows with the coordinate, as float precision falls: 1e-5 near the origin, 0.01 at x = 1000.
bool SamePose(b2Vec2 p, float a, b2Vec2 q, float b) {
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(x)); };
    return near(p.x, q.x) && near(p.y, q.y) && std::fabs(WrapAngle(a - b)) <= 1e-5f;
}

bool Near(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) <= SHAPE_TOLERANCE && std::fabs(a.y - b.y) <= SHAPE_TOLERANCE;
}

// Callers pass the outline the fixture was built from, not the one of the last sync, so many tiny
// changes add up until one of them causes a rebuild.
bool SameOutline(const Outline2D& a, const Outline2D& b) {
    if (a.circle != b.circle || !Near(a.center, b.center)) return false;
    if (a.circle) return std::fabs(a.radius - b.radius) <= SHAPE_TOLERANCE;
    return Near(a.halfX, b.halfX) && Near(a.halfY, b.halfY);
}

bool FiniteOutline(const Outline2D& o) {
    return Finite(o.center) && (o.circle ? Finite(o.radius) : Finite(o.halfX) && Finite(o.halfY));
}

// The cross product equals lx * ly * sin(angle between the axes), so the 0.05 limit turns away
// axes within about 3 degrees of parallel. A mirrored box lists its corners the other way round,
// which is fine because Set builds a convex hull from them. A size of (2, 0) fails the length test
// and becomes a box with half extents 1 and 0.005.
void MakeBox(b2PolygonShape& shape, const Outline2D& o) {
    Vector2 hx = o.halfX, hy = o.halfY;
    float lx = hx.magnitude(), ly = hy.magnitude();
    float cross = hx.x * hy.y - hx.y * hy.x;
    if (lx >= MIN_HALF_EXTENT && ly >= MIN_HALF_EXTENT && std::fabs(cross) >= 0.05f * lx * ly) {
        Vector2 c = o.center;
        b2Vec2 corners[4] = {ToB2(c - hx - hy), ToB2(c + hx - hy), ToB2(c + hx + hy), ToB2(c - hx + hy)};
        shape.Set(corners, 4);
        return;
    }
    // Too thin to be a polygon: the box around it, at least the minimum size.
    float ex = std::max(std::fabs(hx.x) + std::fabs(hy.x), MIN_HALF_EXTENT);
    float ey = std::max(std::fabs(hx.y) + std::fabs(hy.y), MIN_HALF_EXTENT);
    shape.SetAsBox(ex, ey, ToB2(o.center), 0.0f);
}

// Exact overlap of two shapes: unlike b2TestOverlap, polygons count without their skin.
bool ShapesOverlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
    b2DistanceInput in;
    in.proxyA.Set(a, 0);
    in.proxyB.Set(b, 0);
    in.transformA = xa;
    in.transformB = xb;
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    // With useRadii off, b2Distance treats a circle as its centre point, so the radius is added
    // back here: circles of radius 1 and 0.5 with centres 1.4 apart overlap, as 1.4 < 1.5. Two
    // overlapping polygons give distance 0 and radii 0, and the epsilon is what makes the strict
    // comparison true for them.
    float ra = a->GetType() == b2Shape::e_circle ? a->m_radius : 0.0f;
    float rb = b->GetType() == b2Shape::e_circle ? b->m_radius : 0.0f;
    return out.distance < ra + rb + 10.0f * b2_epsilon;
}

// BuildFixture stores this pointer. It stays good while the fixture lives, because records are
// held by unique_ptr and do not move when the vector grows, and RemoveCollider drops the fixture
// before it frees the record.
ColliderRecord* RecordOf(b2Fixture* f) { return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer); }

// A collider the queries and triggers may report: in the world and on an active object.
bool Reportable(const ColliderRecord* r) { return r && r->owner && r->owner->isActiveAndEnabled(); }

// Gathers what the tree offers, in tree order and by enlarged boxes, so callers must test the
// exact shape and sort where order matters. Returning true keeps the query going.
struct FixtureCollector : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

void ReportBody(const Rigidbody2D& rb, const std::string& problem) {
    Log::ErrorOnce("Rigidbody2D on '" + rb.name() + "': " + problem);
}

int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

// Keeps triggers out of Box2D's contacts altogether. FindTriggerOverlaps finds them instead, which
// also covers pairs without a dynamic body, for which Box2D makes no contacts.
bool PhysicsWorld::ContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (a->IsSensor() || b->IsSensor()) return false;
    return b2ContactFilter::ShouldCollide(a, b);
}

PhysicsWorld::PhysicsWorld() : world(ToB2(Physics2D::gravity())), appliedGravity(Physics2D::gravity()) {
    world.SetContactFilter(&filter);
    // A body that keeps a small velocity must keep moving, not fall asleep.
    world.SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
    triggers.Clear();
    // The components may outlive the world. A record pointer left in them would dangle, and their
    // own teardown tests it.
    for (auto& r : bodies) r->owner->physicsRecord = nullptr;
    for (auto& c : colliders) c->owner->physicsRecord = nullptr;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb.physicsRecord) return;
    auto record = std::make_unique<BodyRecord>();
    BodyRecord& r = *record;
    r.owner = &rb;
    const Transform* t = rb.transform();
    Vector3 p = t->position();
    float angle = t->rotation() * Deg2Rad;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.allowSleep = false;
    if (Finite(p.x) && Finite(p.y) && Finite(angle)) {
        def.position.Set(p.x, p.y);
        def.angle = angle;
        r.syncedVersion = t->version();
    } else {
        ReportBody(rb, "the transform's position is not a number; the body starts at (0, 0)");
        // Counts as synced although the pose was refused, so the body stays at the origin until
        // the transform changes again.
        r.syncedVersion = t->version();
    }
    // RemoveBody saved these, so a body that is disabled and enabled again goes on with the motion
    // it had. Components hold degrees per second, Box2D radians.
    def.linearVelocity = ToB2(rb.restingVelocity);
    def.angularVelocity = rb.restingAngularVelocity * Deg2Rad;
    r.body = world.CreateBody(&def);
    r.body->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(&r);
    r.goodPosition = def.position;
    r.goodAngle = def.angle;
    // Matches the definition above, so that ApplySettings sends only what differs.
    r.type = RigidbodyType2D::DYNAMIC;
    r.simulated = true;
    r.freezeRotation = false;
    r.drag = 0.0f;
    r.angularDrag = 0.0f;
    r.gravityScale = 1.0f;
    r.mass = 1.0f;
    r.massDirty = true;

    rb.physicsRecord = &r;
    bodies.push_back(std::move(record));
    // Colliders below this object may now belong to this body although nothing about them changed,
    // so the next Sync must not skip them.
    attachmentsDirty = true;
    ApplySettings(r);
    ApplyMass(r);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    BodyRecord* r = rb.physicsRecord;
    if (!r) return;
    // Must be read before the body is destroyed. Values that are not finite are saved as zero, so
    // the body does not come back with them.
    b2Vec2 v = r->body->GetLinearVelocity();
    float w = r->body->GetAngularVelocity();
    rb.restingVelocity = Finite(v) ? FromB2(v) : Vector2{};
    rb.restingAngularVelocity = Finite(w) ? w * Rad2Deg : 0.0f;
    // Its fixtures go with the body; the colliders find a new home in the next Sync.
    for (auto& c : colliders) {
        if (c->host != r) continue;
        c->fixture = nullptr;
        c->host = nullptr;
        c->seen = false;
    }
    // The loop above cleared the fixture pointers because this call frees the fixtures; a later
    // DropFixture would otherwise destroy them a second time. Clearing seen makes SyncCollider
    // build them anew.
    world.DestroyBody(r->body);
    rb.physicsRecord = nullptr;
    std::erase_if(bodies, [r](const std::unique_ptr<BodyRecord>& b) { return b.get() == r; });
    attachmentsDirty = true;
}

// Makes the record alone. The fixture is built by SyncCollider in the next Sync, when the
// transform and the fields have their current values.
void PhysicsWorld::AddCollider(Collider2D& collider) {
    if (collider.physicsRecord) return;
    auto record = std::make_unique<ColliderRecord>();
    record->owner = &collider;
    record->id = collider.GetInstanceID();
    collider.physicsRecord = record.get();
    colliders.push_back(std::move(record));
}

void PhysicsWorld::RemoveCollider(Collider2D& collider, bool notify) {
    ColliderRecord* r = collider.physicsRecord;
    if (!r) return;
    // Copied because the record is freed before the trigger list is told.
    const int id = r->id;
    DropFixture(*r);
    if (r->ownBody) world.DestroyBody(r->ownBody);
    collider.physicsRecord = nullptr;
    std::erase_if(colliders, [r](const std::unique_ptr<ColliderRecord>& c) { return c.get() == r; });
    // Last, so that the callbacks already see the world without it.
    triggers.Remove(id, notify);
}

// Starts at the collider's own object and goes up. A rigidbody without a record is passed over, so
// the collider falls to the next registered one above it.
BodyRecord* PhysicsWorld::HostOf(const Collider2D& collider) {
    for (const Transform* t = collider.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->Components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->physicsRecord)
                return rb->physicsRecord;
    return nullptr;
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Sync() {
    Vector2 g = Physics2D::gravity();
    if (!(g == appliedGravity)) {
        world.SetGravity(ToB2(g));
        appliedGravity = g;
    }
    for (auto& r : bodies) SyncBody(*r);
    for (auto& c : colliders) SyncCollider(*c);
    // Cleared after the loop, since each collider has to see the flag to look for its host again.
    attachmentsDirty = false;
    // Building or dropping fixtures marks the host. Doing the masses here computes each body once,
    // however many of its colliders changed.
    for (auto& r : bodies)
        if (r->massDirty) ApplyMass(*r);
}

// Each value is compared with the copy in the record and sent when it differs. Bad values are
// replaced before the comparison; a raw NaN differs from itself and would be sent on every sync.
// Changes to the mass are just flagged here, and the callers follow up with ApplyMass.
void PhysicsWorld::ApplySettings(BodyRecord& r) {
    Rigidbody2D& rb = *r.owner;
    b2Body* body = r.body;

    RigidbodyType2D type = rb.bodyType;
    if (type != RigidbodyType2D::DYNAMIC && type != RigidbodyType2D::KINEMATIC &&
        type != RigidbodyType2D::STATIC) {
        ReportBody(rb, "bodyType is not DYNAMIC, KINEMATIC or STATIC; using DYNAMIC");
        type = RigidbodyType2D::DYNAMIC;
    }
    if (type != r.type) {
        body->SetType(ToB2(type));  // resets the mass data: applied again below
        r.type = type;
        r.massDirty = true;
    }
    if (rb.simulated != r.simulated) {
        body->SetEnabled(rb.simulated);
        r.simulated = rb.simulated;
    }
    if (rb.freezeRotation != r.freezeRotation) {
        body->SetFixedRotation(rb.freezeRotation);  // resets the mass data too
        r.freezeRotation = rb.freezeRotation;
        r.massDirty = true;
    }

    // Damping of any size is stable (v *= 1 / (1 + dt * drag)); only NaN and negatives are not.
    auto damping = [&](float value, const char* field) {
        if (std::isnan(value) || value < 0.0f) {
            ReportBody(rb, std::string(field) + " must be a number of at least 0; using 0");
            return 0.0f;
        }
        // Infinity passes the test above, so it is cut to the largest float to give Box2D a finite
        // number.
        return std::min(value, std::numeric_limits<float>::max());
    };
    float drag = damping(rb.drag, "drag");
    if (drag != r.drag) {
        body->SetLinearDamping(drag);
        r.drag = drag;
    }
    float angularDrag = damping(rb.angularDrag, "angularDrag");
    if (angularDrag != r.angularDrag) {
        body->SetAngularDamping(angularDrag);
        r.angularDrag = angularDrag;
    }

    float gravityScale = rb.gravityScale;
    if (!Finite(gravityScale)) {
        ReportBody(rb, "gravityScale is not a number; using 1");
        gravityScale = 1.0f;
    }
    if (gravityScale != r.gravityScale) {
        body->SetGravityScale(gravityScale);
        r.gravityScale = gravityScale;
    }

    float mass = rb.mass;
    if (!Finite(mass) || mass <= 0.0f) {
        ReportBody(rb, "mass must be a positive number; using 1");
        mass = 1.0f;
    }
    if (mass != r.mass) {
        r.mass = mass;
        r.massDirty = true;
    }
}

// Box2D takes inertia about the body's origin, so the shift by the centre is removed to get the
// per-mass value and put back at the end. A 2 by 2 box centred at (1, 0) has shape mass 4 and
// inertia 6.67: per mass that is 1.67 - 1 = 0.67. With a component mass of 3 the result is 3 *
// (0.67 + 1) = 5.
void PhysicsWorld::ApplyMass(BodyRecord& r) {
    r.massDirty = false;
    // The flag is already cleared for other types. Nothing is lost, because ApplySettings sets it
    // again when the type changes to dynamic.
    if (r.body->GetType() != b2_dynamicBody) return;
    // The colliders give the distribution (centre and inertia per unit of mass); the mass is
    // the component's. With every collider disabled the last distribution stays.
    float shapeMass = 0.0f, shapeInertia = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        // Uses density 1 because the fixtures are made with density 0. Triggers are counted like
        // solid colliders.
        f->GetShape()->ComputeMass(&md, 1.0f);
        shapeMass += md.mass;
        center += md.mass * md.center;
        shapeInertia += md.I;
    }
    if (shapeMass > 0.0f) {
        center *= 1.0f / shapeMass;
        float perMass = shapeInertia / shapeMass - b2Dot(center, center);
        // Never zero or negative after rounding: Box2D insists on a positive inertia.
        r.inertiaPerMass = std::max(perMass, 1e-6f + 1e-5f * b2Dot(center, center));
        r.massCenter = center;
    }
    b2MassData data;
    data.mass = r.mass;
    data.center = r.massCenter;
    data.I = r.inertiaPerMass > 0.0f ? r.mass * (r.inertiaPerMass + b2Dot(r.massCenter, r.massCenter)) : 0.0f;
    r.body->SetMassData(&data);
}

void PhysicsWorld::SyncBody(BodyRecord& r) {
    ApplySettings(r);
    if (r.massDirty) ApplyMass(r);
    const Transform* t = r.owner->transform();
    const std::uint64_t version = t->version();
    // WriteBack records the version after its own writes, so a difference here means that
    // something else changed the transform since.
    if (version == r.syncedVersion) return;
    r.syncedVersion = version;
    // Game code moved the transform (or a parent): the body follows. Depth-only changes
    // (z from y, every frame) leave it alone.
    Vector3 p = t->position();
    float angle = t->rotation() * Deg2Rad;
    if (!Finite(p.x) || !Finite(p.y) || !Finite(angle)) {
        ReportBody(*r.owner, "the transform was moved to a position that is not a number; the body stays");
        return;
    }
    b2Vec2 target(p.x, p.y);
    if (SamePose(r.body->GetPosition(), r.body->GetAngle(), target, angle)) return;
    // Velocity is kept: moving the transform relocates the body without stopping it.
    r.body->SetTransform(target, angle);
    r.goodPosition = target;
    r.goodAngle = angle;
}

void PhysicsWorld::SyncCollider(ColliderRecord& r) {
    Collider2D& col = *r.owner;
    const Transform* t = col.transform();
    const LocalShape2D shape = col.LocalShape();
    const bool trigger = col.isTrigger;
    const std::uint64_t version = t->version();
    // Exact comparison works because LocalShape has already replaced any NaN. A change of host
    // alone shows in none of these values, which is why attachmentsDirty is tested too.
    if (r.seen && !attachmentsDirty && version == r.seenVersion && shape == r.seenShape &&
        trigger == r.seenTrigger)
        return;
    r.seen = true;
    r.seenVersion = version;
    r.seenShape = shape;
    r.seenTrigger = trigger;

    // The shape in the frame of the body that carries it: its rigidbody's, or its own pose.
    BodyRecord* host = HostOf(col);
    const Transform* frame = host ? host->owner->transform() : t;
    Vector3 fp = frame->position();
    float frameDegrees = frame->rotation();
    // A Box2D body has a position and a rotation but no scale, so the frame leaves scale out and
    // the outline takes it in. With a body at (10, 0) and a child at (12, 0) scaled by 2, a unit
    // box gets centre (2, 0) and halfX (1, 0). Moving the body and child together changes none of
    // this, so the fixture is kept.
    Affine2D pose = Affine2D::FromTRS(Vector3{fp.x, fp.y, 0.0f}, frameDegrees, Vector3{1.0f, 1.0f, 1.0f});
    Outline2D outline = OutlineIn(shape, pose.Inverse() * t->localToWorld());
    if (!Finite(fp.x) || !Finite(fp.y) || !Finite(frameDegrees) || !FiniteOutline(outline)) {
        Log::ErrorOnce(col.GetType().name + " on '" + col.name() +
                       "': its transform is not a number; it leaves the world until it is");
        // Comes before the own body is destroyed, since DropFixture reaches the body through the
        // fixture. The record stays, and a later change of the transform brings the collider back.
        DropFixture(r);
        if (r.ownBody) {
            world.DestroyBody(r.ownBody);
            r.ownBody = nullptr;
        }
        return;
    }

    if (host) {
        if (r.ownBody) {
            world.DestroyBody(r.ownBody);  // takes the fixture with it
            r.ownBody = nullptr;
            r.fixture = nullptr;
        }
        // Keeping the fixture keeps its contacts; a rebuild would end them and start them afresh.
        if (r.fixture && r.host == host && trigger == r.builtTrigger && SameOutline(outline, r.builtOutline))
            return;
        DropFixture(r);
        BuildFixture(r, host->body, outline, trigger);
        r.host = host;
        // DropFixture marked the old host; this marks the new one, whose mass distribution has
        // changed as well.
        host->massDirty = true;
        return;
    }

    // This fixture sits on the former host's body. Dropping it upholds the rule the code below
    // relies on: with no host, a fixture belongs to ownBody.
    if (r.host) DropFixture(r);
    b2Vec2 position(fp.x, fp.y);
    float angle = frameDegrees * Deg2Rad;
    if (!r.ownBody) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = position;
        def.angle = angle;
        r.ownBody = world.CreateBody(&def);
    } else if (!SamePose(r.ownBody->GetPosition(), r.ownBody->GetAngle(), position, angle)) {
        r.ownBody->SetTransform(position, angle);
    }
    if (r.fixture && trigger == r.builtTrigger && SameOutline(outline, r.builtOutline)) return;
    DropFixture(r);
    BuildFixture(r, r.ownBody, outline, trigger);
}

// Harmless when there is no fixture. Afterwards both fixture and host are null, and a former host
// is flagged to have its mass worked out again.
void PhysicsWorld::DropFixture(ColliderRecord& r) {
    if (r.fixture) {
        r.fixture->GetBody()->DestroyFixture(r.fixture);
        r.fixture = nullptr;
        if (r.host) r.host->massDirty = true;
    }
    r.host = nullptr;
}

// The caller must have dropped the previous fixture, as the pointer is overwritten. The shapes can
// be locals because CreateFixture copies them. The outline is stored before any widening to the
// minimum size, so SameOutline compares true sizes.
void PhysicsWorld::BuildFixture(ColliderRecord& r, b2Body* body, const Outline2D& outline, bool trigger) {
    b2FixtureDef def;
    def.density = 0.0f;  // the body's mass is set explicitly
    def.friction = FRICTION;
    def.restitution = 0.0f;
    def.isSensor = trigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    b2CircleShape circle;
    b2PolygonShape box;
    if (outline.circle) {
        circle.m_p = ToB2(outline.center);
        circle.m_radius = std::max(outline.radius, MIN_HALF_EXTENT);
        def.shape = &circle;
    } else {
        MakeBox(box, outline);
        def.shape = &box;
    }
    r.fixture = body->CreateFixture(&def);
    r.builtOutline = outline;
    r.builtTrigger = trigger;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps; the second
    // test refuses infinity.
    if (!(dt > 0.0f) || !Finite(dt)) return;
    Sync();
    for (auto& r : bodies) {
        // Taken after Sync but before the pending moves, so that WriteBack sees a requested move
        // as motion and passes it to the transform.
        r->stepStartPosition = r->body->GetPosition();
        r->stepStartAngle = r->body->GetAngle();
    }
    ApplyPendingMoves(dt);
    world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    // Sweeps must end before WriteBack, so that transforms receive the exact targets, and the
    // overlaps come last, so that they are tested at the final poses.
    FinishSweeps();
    WriteBack();
    FindTriggerOverlaps();
}

void PhysicsWorld::ApplyPendingMoves(float dt) {
    for (auto& rp : bodies) {
        BodyRecord& r = *rp;
        if (!r.movePending && !r.rotatePending) continue;
        b2Body* body = r.body;
        b2Vec2 position = body->GetPosition();
        float angle = body->GetAngle();
        // A move without a rotation keeps the current angle, and a rotation without a move keeps
        // the position.
        b2Vec2 targetPosition = r.movePending ? r.moveTarget : position;
        float targetAngle = r.rotatePending ? r.rotateTarget : angle;
        r.movePending = false;
        r.rotatePending = false;
        // A body that is not simulated takes no part in the step, so it cannot sweep and is placed
        // directly below.
        if (r.type == RigidbodyType2D::KINEMATIC && r.simulated) {
            // Sweep there by velocity so that what is in the way gets pushed, and arrive exactly.
            // Box2D caps the distance a body covers in one step: a longer move is a teleport
            // held still for the step.
            r.sweeping = true;
            r.sweepTargetPosition = targetPosition;
            r.sweepTargetAngle = targetAngle;
            r.sweepSavedVelocity = body->GetLinearVelocity();
            r.sweepSavedAngularVelocity = body->GetAngularVelocity();
            b2Vec2 delta = targetPosition - position;
            float turn = targetAngle - angle;
            // With dt = 0.02 a move of (0.5, 0) becomes a velocity of (25, 0). The factor 0.9
            // stays clear of Box2D's limit, where the body would be slowed and fall short.
            if (delta.Length() <= 0.9f * b2_maxTranslation && std::fabs(turn) <= 0.9f * b2_maxRotation) {
                body->SetLinearVelocity((1.0f / dt) * delta);
                body->SetAngularVelocity(turn / dt);
            } else {
                body->SetTransform(targetPosition, targetAngle);
                body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
                body->SetAngularVelocity(0.0f);
            }
            continue;
        }
        // A dynamic body is placed there and the step goes on from that place.
        body->SetTransform(targetPosition, targetAngle);
    }
}

// Puts swept bodies exactly on their targets, removing rounding, and gives back the velocity they
// had. Without that the sweep velocity would carry them on in the next step.
void PhysicsWorld::FinishSweeps() {
    for (auto& rp : bodies) {
        BodyRecord& r = *rp;
        if (!r.sweeping) continue;
        r.sweeping = false;
        r.body->SetTransform(r.sweepTargetPosition, r.sweepTargetAngle);
        r.body->SetLinearVelocity(r.sweepSavedVelocity);
        r.body->SetAngularVelocity(r.sweepSavedAngularVelocity);
    }
}

void PhysicsWorld::WriteBack() {
    // Parents first, so that a body under another body is placed after the one above it.
    std::vector<std::pair<int, BodyRecord*>> order;
    order.reserve(bodies.size());
    for (auto& r : bodies) order.emplace_back(Depth(r->owner->transform()), r.get());
    // Stable, so bodies of equal depth keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, rp] : order) {
        BodyRecord& r = *rp;
        b2Body* body = r.body;
        b2Vec2 p = body->GetPosition();
        float a = body->GetAngle();
        if (!Finite(p) || !Finite(a) || !Finite(body->GetLinearVelocity()) ||
            !Finite(body->GetAngularVelocity())) {
            ReportBody(*r.owner,
                       "its motion went out of range (a force or velocity too large); it was stopped");
            // Goes back to the last finite pose. Left in place, the bad numbers would spread
            // through contacts and into every later step of this body.
            body->SetTransform(r.goodPosition, r.goodAngle);
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body->SetAngularVelocity(0.0f);
            p = r.goodPosition;
            a = r.goodAngle;
        } else {
            r.goodPosition = p;
            r.goodAngle = a;
        }
        // Exact comparison on purpose: a body at rest leaves its transform untouched, so its
        // version does not rise and the next Sync can skip its colliders.
        const bool moved = p.x != r.stepStartPosition.x || p.y != r.stepStartPosition.y;
        const bool turned = a != r.stepStartAngle;
        if (!moved && !turned) continue;
        Transform* t = r.owner->transform();
        if (moved) t->SetPosition(Vector3{p.x, p.y, t->position().z});
        if (turned) t->SetRotation(a * Rad2Deg);
        // Marks the new version as the body's own work; otherwise the next SyncBody would take it
        // for a move by game code.
        r.syncedVersion = t->version();
    }
}

// Builds the full set of overlapping pairs afresh and hands it to the trigger list in one go. Only
// fixtures that are sensors start a search, so a pair of solid colliders is not considered.
void PhysicsWorld::FindTriggerOverlaps() {
    std::map<TriggerContacts::Key, TriggerContacts::Overlap> now;
    FixtureCollector query;
    for (auto& cp : colliders) {
        ColliderRecord& c = *cp;
        if (!c.fixture || !c.fixture->IsSensor() || !Reportable(&c)) continue;
        b2Body* body = c.fixture->GetBody();
        if (!body->IsEnabled()) continue;
        b2AABB box;
        c.fixture->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        query.found.clear();
        world.QueryAABB(&query, box);
        for (b2Fixture* f : query.found) {
            b2Body* otherBody = f->GetBody();
            // Colliders on one body move together and are not reported to each other.
            if (otherBody == body || !otherBody->IsEnabled()) continue;
            // Two static colliders never report one another.
            if (body->GetType() == b2_staticBody && otherBody->GetType() == b2_staticBody) continue;
            ColliderRecord* other = RecordOf(f);
            if (!Reportable(other)) continue;
            // Two triggers meet from both sides: only the one with the lower id tests the pair.
            if (f->IsSensor() && other->id < c.id) continue;
            TriggerContacts::Key key = std::minmax(c.id, other->id);
            if (now.count(key)) continue;
            // The tree answers with enlarged boxes: the exact boxes turn most neighbours away
            // before the shape test.
            b2AABB otherBox;
            f->GetShape()->ComputeAABB(&otherBox, otherBody->GetTransform(), 0);
            if (!b2TestOverlap(box, otherBox)) continue;
            if (!ShapesOverlap(c.fixture->GetShape(), body->GetTransform(), f->GetShape(),
                               otherBody->GetTransform()))
                continue;
            // Puts the owners in the same order as the ids in the key, lower id first, whichever
            // side found the pair.
            bool cFirst = c.id < other->id;
            now.emplace(key, TriggerContacts::Overlap{cFirst ? c.owner : other->owner,
                                                      cFirst ? other->owner : c.owner});
        }
    }
    triggers.Update(now);
}

// ---------------------------------------------------------------- queries

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point) {
    if (!Finite(point)) return nullptr;
    Sync();
    b2AABB box;
    // The tree takes a box and not a point, so a tiny one picks the candidates and TestPoint
    // decides.
    box.lowerBound = ToB2(point) - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = ToB2(point) + b2Vec2(1e-4f, 1e-4f);
    FixtureCollector query;
    world.QueryAABB(&query, box);
    ColliderRecord* best = nullptr;
    for (b2Fixture* f : query.found) {
        ColliderRecord* r = RecordOf(f);
        if (!Reportable(r) || !f->TestPoint(ToB2(point))) continue;
        // The tree's order is arbitrary; the lowest id gives the same answer each time.
        if (!best || r->id < best->id) best = r;
    }
    return best ? best->owner : nullptr;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vector2 center, float radius) {
    if (!Finite(center) || !Finite(radius) || radius < 0.0f) {
        Log::ErrorOnce(
            "Physics2D.OverlapCircleAll: the centre and radius must be numbers, the radius at least 0");
        return {};
    }
    Sync();
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    // A radius of 0 is allowed and acts as a test of the centre point.
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    box.lowerBound = ToB2(center) - b2Vec2(radius, radius);
    box.upperBound = ToB2(center) + b2Vec2(radius, radius);
    FixtureCollector query;
    world.QueryAABB(&query, box);
    std::vector<ColliderRecord*> hits;
    for (b2Fixture* f : query.found) {
        ColliderRecord* r = RecordOf(f);
        if (!Reportable(r)) continue;
        if (ShapesOverlap(&circle, identity, f->GetShape(), f->GetBody()->GetTransform())) hits.push_back(r);
    }
    std::sort(hits.begin(), hits.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (ColliderRecord* r : hits) out.push_back(r->owner);
    return out;
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance) {
    RaycastHit2D hit;
    float length = direction.magnitude();
    // An infinite distance is accepted here and cut down below. The negated length test refuses a
    // zero direction, which could not be normalised.
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance) || distance <= 0.0f || !(length > 0.0f))
        return hit;
    Sync();
    Vector2 d = direction / length;
    // Nothing lies beyond the farthest collider, and a short ray keeps the hit point precise.
    float reach = 0.0f;
    for (auto& c : colliders) {
        // Fixtures of a disabled body have no entry in the tree, so they have no box to ask for.
        if (!c->fixture || !c->fixture->GetBody()->IsEnabled()) continue;
        const b2AABB& box = c->fixture->GetAABB(0);
        // Distance to the farthest corner of the box. From (0, 0), a box from (3, -1) to (5, 4)
        // gives fx = 5 and fy = 4, so reach is 6.4 and an infinite ray is cast over 7.4.
        float fx = std::max(std::fabs(box.lowerBound.x - origin.x), std::fabs(box.upperBound.x - origin.x));
        float fy = std::max(std::fabs(box.lowerBound.y - origin.y), std::fabs(box.upperBound.y - origin.y));
        reach = std::max(reach, std::sqrt(fx * fx + fy * fy));
    }
    if (reach <= 0.0f) return hit;
    const float castDistance = std::min(distance, reach + 1.0f);
    b2Vec2 p1 = ToB2(origin);
    b2Vec2 p2 = p1 + castDistance * ToB2(d);
    // Far from the origin a short cast can round away to nothing, leaving both ends equal, and
    // Box2D needs a ray with length.
    if (!Finite(p2) || (p2 - p1).LengthSquared() <= 0.0f) return hit;

    // Fixtures arrive in tree order, not by distance. Returning the fraction shortens the ray to
    // that hit, so the last one accepted is the nearest.
    struct Closest : b2RayCastCallback {
        ColliderRecord* record = nullptr;
        b2Vec2 point, normal;
        float fraction = 1.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            ColliderRecord* r = RecordOf(f);
            if (!Reportable(r)) return -1.0f;  // ignore it and go on
            record = r;
            point = p;
            normal = n;
            fraction = fr;
            return fr;  // only nearer hits from here on
        }
    } closest;
    world.RayCast(&closest, p1, p2);
    if (!closest.record) return hit;
    hit.collider = closest.record->owner;
    hit.point = FromB2(closest.point);
    hit.normal = FromB2(closest.normal);
    // Box2D's fraction refers to the shortened cast, while the caller's refers to the distance
    // asked for. With distance 100, a cast of 10 and a fraction of 0.4, the hit is at 4 and the
    // reported fraction is 0.04. For an infinite distance it is 0.
    hit.distance = closest.fraction * castDistance;
    hit.fraction = Finite(distance) ? hit.distance / distance : 0.0f;
    return hit;
}

}  // namespace engine::detail
