/*
 * Stores position, rotation and scale relative to the parent and derives world values by walking
 * up the parent chain on each call, with no cached matrix. World setters convert back through the
 * parent's inverse before storing. Changes go through MarkChanged, which stamps the transform and
 * calls the hook for derived classes. Parent links and child lists mirror each other, and objects
 * without a parent are listed in their scene's roots instead, so SetParent updates both sides
 * together.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {
// Shared by all transforms so that a new stamp is higher than every earlier one. With separate
// counters, a parent going from 3 to 4 would stay hidden behind a child at 7.
std::uint64_t changeCounter = 0;

float SafeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

ENGINE_REGISTER(Transform);

// The right-hand map is applied first. With scale 2 and tx 10 here and tx 3 in o, the result has
// tx = 2 * 3 + 10 = 16.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = tz + sz * o.tz;
    r.sz = sz * o.sz;
    return r;
}

Affine2D Affine2D::Inverse() const {
    Affine2D r;
    float det = Determinant();
    if (det == 0.0f) {
        // A zero scale collapses the space; map everything onto the origin rather than dividing by 0.
        r.a = r.b = r.c = r.d = 0.0f;
        r.tx = -tx;
        r.ty = -ty;
    } else {
        float inv = 1.0f / det;
        r.a = d * inv;
        r.b = -b * inv;
        r.c = -c * inv;
        r.d = a * inv;
        // Needs the inverted 2x2 part from above. For scale 2 and tx 10, r.a is 0.5 and r.tx is
        // -5, so world 16 maps back to 0.5 * 16 - 5 = 3.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
    }
    r.sz = sz != 0.0f ? 1.0f / sz : 0.0f;
    r.tz = -tz * r.sz;
    return r;
}

// Scales first, then rotates, then moves. At 90 degrees with scale (2, 1), local (1, 0) lands on
// (0, 2) before the translation. The determinant equals s.x * s.y, so it is negative when exactly
// one of the two is negative.
Affine2D Affine2D::FromTRS(Vector3 t, float rotationDegrees, Vector3 s) {
    Affine2D m;
    float rad = rotationDegrees * Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    m.tz = t.z;
    m.sz = s.z;
    return m;
}

Transform::~Transform() = default;

void Transform::Reflect(Reflector<Transform>& r) {
    r.field("localPosition", &Transform::localPos);
    r.field("localRotation", &Transform::localRot);
    r.field("localScale", &Transform::localScl);
}

void Transform::MarkChanged() {
    // Stamped before the hook runs, so an override that reads version() sees the new value.
    ownVersion = ++changeCounter;
    OnTransformChanged();
}

// The highest stamp on the way to the root. With a parent at 5 and a child at 7 the child reports
// 7; moving the parent stamps it 8, and the child then reports 8 without being touched.
std::uint64_t Transform::version() const {
    std::uint64_t v = ownVersion;
    for (const Transform* p = parentTransform; p; p = p->parentTransform) v = std::max(v, p->ownVersion);
    return v;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPos = p;
    MarkChanged();
}

void Transform::SetLocalRotation(float degrees) {
    localRot = degrees;
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 s) {
    localScl = s;
    MarkChanged();
}

Affine2D Transform::localToWorld() const {
    Affine2D m = Affine2D::FromTRS(localPos, localRot, localScl);
    for (const Transform* p = parentTransform; p; p = p->parentTransform)
        m = Affine2D::FromTRS(p->localPos, p->localRot, p->localScl) * m;
    return m;
}

Vector3 Transform::position() const {
    if (!parentTransform) return localPos;
    return parentTransform->localToWorld().Apply(localPos);
}

void Transform::SetPosition(Vector3 p) {
    localPos = parentTransform ? parentTransform->worldToLocal().Apply(p) : p;
    MarkChanged();
}

// A mirrored parent reverses the sense of rotation: under a parent at 10 degrees with x scale -1,
// a local 30 gives -20. Angles are summed without wrapping.
float Transform::rotation() const {
    if (!parentTransform) return localRot;
    bool mirrored = parentTransform->localToWorld().Determinant() < 0.0f;
    return parentTransform->rotation() + (mirrored ? -localRot : localRot);
}

void Transform::SetRotation(float degrees) {
    if (!parentTransform) {
        localRot = degrees;
    } else {
        bool mirrored = parentTransform->localToWorld().Determinant() < 0.0f;
        // Undoes rotation(): for world -20 under that mirrored parent at 10, rel is -30 and the
        // stored local angle is 30.
        float rel = degrees - parentTransform->rotation();
        localRot = mirrored ? -rel : rel;
    }
    MarkChanged();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScl;
    for (const Transform* p = parentTransform; p; p = p->parentTransform)
        s = {s.x * p->localScl.x, s.y * p->localScl.y, s.z * p->localScl.z};
    return s;
}

Vector3 Transform::right() const {
    float rad = rotation() * Deg2Rad;
    return {std::cos(rad), std::sin(rad), 0.0f};
}

Vector3 Transform::up() const {
    float rad = rotation() * Deg2Rad;
    return {-std::sin(rad), std::cos(rad), 0.0f};
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children.size())) {
        Log::Error("Transform child out of bounds: " + std::to_string(index) + " on '" + name() + "'");
        return nullptr;
    }
    return children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (parentTransform) {
        list = &parentTransform->children;
    } else if (Scene* s = gameObject()->scene()) {
        for (GameObject* go : s->GetRootGameObjects()) roots.push_back(go->transform());
        list = &roots;
    }
    // An object with neither parent nor scene reports index 0.
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parentTransform) {
        auto& list = parentTransform->children;
        auto it = std::find(list.begin(), list.end(), this);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the removal, so index is the final place: moving A to 2 in [A, B, C]
        // leaves [B, C], then gives [B, C, A].
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Scene* s = gameObject()->scene()) {
        auto& roots = SceneAccess::Roots(*s);
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        if (it == roots.end()) return;
        roots.erase(it);
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, gameObject());
    }
    MarkChanged();
}

// Passes the full count, one past the last valid place, and relies on the clamp in
// SetSiblingIndex.
void Transform::SetAsLastSibling() {
    SetSiblingIndex(parentTransform ? static_cast<int>(parentTransform->children.size())
                                    : (gameObject()->scene() ? gameObject()->scene()->rootCount() : 0));
}

// A transform counts as its own child here, which is how SetParent also refuses to parent an
// object to itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == other) return true;
    return false;
}

// Takes the path one part at a time. Empty parts and "." are skipped, ".." steps up, and an empty
// path returns this transform. Among children of the same name the first is taken, with no return
// to try the next if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!current->parentTransform) return nullptr;
            current = current->parentTransform;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : current->children)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parentTransform) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Can't parent '" + name() + "' under its own descendant '" + newParent->name() + "'");
        return;
    }
    GameObject* go = gameObject();
    // World values must be read while the old parent is still linked; afterwards they would be
    // computed through the new one.
    Vector3 worldPos = position();
    float worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Scene* scene = go->scene();

    if (parentTransform) {
        auto& siblings = parentTransform->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        detail::RemoveRoot(go);
    }
    parentTransform = newParent;
    if (newParent) {
        newParent->children.push_back(this);
    } else {
        auto& w = detail::GetWorld();
        // An object that had no scene joins the active one.
        detail::AddRoot(scene ? scene : w.activeScene.get(), go);
    }

    if (keepWorld) {
        localPos = newParent ? newParent->worldToLocal().Apply(worldPos) : worldPos;
        if (newParent) {
            bool mirrored = newParent->localToWorld().Determinant() < 0.0f;
            float rel = worldRot - newParent->rotation();
            localRot = mirrored ? -rel : rel;
            Vector3 ps = newParent->lossyScale();
            // Divides axis by axis: world scale 6 under a parent scale of 3 gives 2, and a parent
            // scale of 0 gives 0.
            localScl = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                        SafeDivide(worldScale.z, ps.z)};
        } else {
            localRot = worldRot;
            localScl = worldScale;
        }
    }
    // The hooks run after the links and local values are final, so overrides see the new place in
    // the hierarchy.
    MarkChanged();
    OnParentChanged();

    // Moving under an inactive parent (or out from under one) changes what is active.
    GameObjectAccess::RefreshActiveFromParent(go);
}

// Each SetParent call removes the child from this list, so the loop takes the last one until none
// is left instead of iterating over a changing vector.
void Transform::DetachChildren() {
    while (!children.empty()) children.back()->SetParent(nullptr, true);
}

}  // namespace engine
