#pragma once
// Draws a polyline through its positions, in world space or in its object's local space.
// The width and the colour run from their start values at the first point to their end
// values at the last, by distance along the line; corners are mitred (limited so that
// sharp turns do not spike).

#include <vector>

#include "engine/render/RenderBatch.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

class LineRenderer : public Renderer {
    ENGINE_TYPE(LineRenderer, Renderer)

public:
    std::vector<Vector3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with points at the origin or drops points from the end; negative counts as 0.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (and logged once).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }

    Bounds bounds() const override;

    static void Reflect(Reflector<LineRenderer>& r);

protected:
    void Draw(RenderBatch& batch) override;

private:
    void WorldPoints(std::vector<Vector2>& out) const;

    // Reused from frame to frame.
    mutable std::vector<Vector2> points;
    mutable std::vector<DrawVertex> vertices;
    mutable std::vector<int> indices;
};

}  // namespace engine
