#pragma once
// Base of everything that draws: sprites, lines, particles, world text, and the UI's and the
// skeletons' renderers. A renderer joins the render system while it is enabled on an active
// object and leaves when disabled or destroyed.
//
// Draw order within a camera: sorting layer (SortingLayers.json order), then sortingOrder,
// then larger z first (battle objects set z from y, so lower units draw in front), then the
// renderer made first. Screen-space renderers (the UI's overlay canvases) draw after every
// camera, in the same order without z.
//
// A derived renderer implements Draw, adding its triangles to the batch in world units (or
// screen pixels when it draws in screen space) with its colours passed through
// ApplyMaterial, and bounds(), its world box used for culling.

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"

namespace engine {

class Camera;
class RenderBatch;

class Renderer : public Behaviour {
    ENGINE_TYPE(Renderer, Behaviour)

public:
    // The draw-order key: layer value, sorting order, z (larger first), creation.
    struct SortKey {
        int layer = 0;
        int order = 0;
        float z = 0.0f;
        std::uint64_t sequence = 0;
    };
    // True when a draws before (under) b.
    static bool DrawsBefore(const SortKey& a, const SortKey& b);

    Renderer();
    ~Renderer() override;

    // Content names the layer; an unknown name draws in "Default" (logged once).
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    Material material;

    int sortingLayerID() const;
    void SetSortingLayerID(int id);
    void SetSortingLayerName(std::string layerName) { sortingLayerName = std::move(layerName); }
    // The layer's place in the order.
    int sortingLayerValue() const;
    SortKey sortKey() const;
    // Creation order: the last tie-break.
    std::uint64_t creationSequence() const { return sequence; }

    // World box of what it draws; a point at the object's position when it draws nothing.
    virtual Bounds bounds() const;
    bool drawsInScreenSpace() const { return screenSpace; }

    // A colour as drawn: times the material colour, and times the light intensity (colour
    // channels only) when the material is lit.
    Color ApplyMaterial(Color c) const;
    // Texture coordinates (v down) through the material's offset and scale (v up). The result
    // may leave [0, 1]; renderers that need wrapping split their quads (SpriteRenderer does).
    Vector2 ApplyTextureTransform(Vector2 uv) const;

    static void Reflect(Reflector<Renderer>& r);

protected:
    friend class RenderSystem;

    // Adds this renderer's triangles for the current pass. Called only while enabled on an
    // active object, once per camera that sees it (or once in the screen pass).
    virtual void Draw(RenderBatch& batch) = 0;
    // Whether a camera should draw it; the default tests bounds() against the camera's view.
    virtual bool IsVisibleTo(const Camera& camera) const;
    // Screen-space renderers skip the cameras and draw in screen pixels after them.
    void SetScreenSpace(bool value);

    // For derived renderers: OnEnable and OnDisable belong to the registration.
    virtual void OnRendererEnable() {}
    virtual void OnRendererDisable() {}
    void OnEnable() final;
    void OnDisable() final;

private:
    void ResolveLayer() const;

    std::uint64_t sequence = 0;
    bool screenSpace = false;
    bool registered = false;
    std::size_t registryIndex = 0;
    // Layer lookup cache, refreshed when the name or the layer list changes.
    mutable std::string cachedLayerName;
    mutable std::uint64_t cachedLayerGeneration = 0;
    mutable int cachedLayerId = 0;
    mutable int cachedLayerValue = 0;
};

}  // namespace engine
