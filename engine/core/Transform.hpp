#pragma once
// Position, z rotation and signed scale of a game object, and its place in the hierarchy.
// A negative x scale mirrors the object and everything under it.

#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {

// 2D affine map with a separate depth: world = M * local + t, z = zOffset + zScale * local z.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: x' = a x + c y, y' = b x + d y
    float tx = 0, ty = 0;
    float tz = 0, sz = 1;

    Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, tz + sz * p.z}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    Affine2D operator*(const Affine2D& o) const;
    Affine2D Inverse() const;
    static Affine2D FromTRS(Vector3 t, float rotationDegrees, Vector3 s);
};

class Transform : public Component {
    ENGINE_TYPE(Transform, Component)

public:
    Transform() = default;
    ~Transform() override;

    Vector3 localPosition() const { return localPos; }
    void SetLocalPosition(Vector3 p);
    // Local rotation about z, degrees counter-clockwise.
    float localRotation() const { return localRot; }
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return localScl; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    float rotation() const;
    void SetRotation(float degrees);
    // World scale as far as it can be told without shear.
    Vector3 lossyScale() const;

    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    // World direction of the local x axis (ignores scale).
    Vector3 right() const;
    Vector3 up() const;

    Affine2D localToWorld() const;
    Affine2D worldToLocal() const { return localToWorld().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorld().Apply(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocal().Apply(p); }

    Transform* parent() const { return parentTransform; }
    // Moves this transform under `newParent` (null: to the scene's roots). With keepWorld the
    // world position, rotation and scale stay as they were.
    void SetParent(Transform* newParent, bool keepWorld = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // Finds a descendant by a "child/grandchild" path (inactive ones included).
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // Bumped on every change of this transform or an ancestor; renderers and physics use it
    // to tell when to refresh cached world data.
    std::uint64_t version() const;

    static void Reflect(Reflector<Transform>& r);

protected:
    // Hooks for RectTransform and physics.
    virtual void OnTransformChanged() {}
    virtual void OnParentChanged() {}

private:
    friend class GameObject;
    friend struct GameObjectAccess;
    void MarkChanged();

    Vector3 localPos;
    float localRot = 0.0f;
    Vector3 localScl{1.0f, 1.0f, 1.0f};
    Transform* parentTransform = nullptr;
    std::vector<Transform*> children;
    std::uint64_t ownVersion = 0;
};

}  // namespace engine
