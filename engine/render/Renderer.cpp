/*
 * Gives a renderer its place in the draw order, its culling test and its material's colour and
 * texture mapping, and keeps it listed with RenderSystem while enabled. The sort key combines the
 * cached layer value, the sorting order, the object's z and a creation number. Registration is
 * tied to OnEnable and OnDisable, with the destructor as a backstop.
 */
#include "engine/render/Renderer.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SortingLayer.hpp"

namespace engine {
namespace {
std::uint64_t nextSequence = 1;
}  // namespace

ENGINE_REGISTER(Renderer);

bool Renderer::DrawsBefore(const SortKey& a, const SortKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;  // farther (larger z) first
    // Sequences differ between renderers, so two of them never tie and equal layers, orders and
    // depths still draw in a stable order.
    return a.sequence < b.sequence;
}

Renderer::Renderer() : sequence(nextSequence++) {}

Renderer::~Renderer() {
    // OnDisable clears the flag, so this acts only when destruction comes without it.
    if (registered) {
        if (RenderSystem* rs = RenderSystem::instance()) rs->Unregister(this);
        registered = false;
    }
}

void Renderer::Reflect(Reflector<Renderer>& r) {
    r.field("sortingLayerName", &Renderer::sortingLayerName);
    r.field("sortingOrder", &Renderer::sortingOrder);
    r.field("material", &Renderer::material);
}

void Renderer::ResolveLayer() const {
    const std::uint64_t generation = SortingLayer::generation();
    if (cachedLayerGeneration == generation && cachedLayerName == sortingLayerName) return;
    int id = SortingLayer::NameToID(sortingLayerName);
    if (id < 0) {
        Log::ErrorOnce("Renderer on '" + name() + "': sorting layer '" + sortingLayerName +
                       "' does not exist; drawing in Default");
        id = SortingLayer::DEFAULT_ID;
    }
    // The fallback is cached under the unknown name too, so the lookup is not repeated until the
    // name or the generation changes.
    cachedLayerName = sortingLayerName;
    cachedLayerGeneration = generation;
    cachedLayerId = id;
    cachedLayerValue = SortingLayer::GetLayerValueFromID(id);
}

int Renderer::sortingLayerID() const {
    ResolveLayer();
    return cachedLayerId;
}

void Renderer::SetSortingLayerID(int id) {
    std::string layerName = SortingLayer::IDToName(id);
    if (layerName.empty()) {
        Log::ErrorOnce("Renderer on '" + name() + "': no sorting layer has id " + std::to_string(id) +
                       "; drawing in Default");
        layerName = SortingLayer::IDToName(SortingLayer::DEFAULT_ID);
    }
    // The name is what is kept, not the id; the next ResolveLayer sees that it differs from the
    // cached one and looks it up.
    sortingLayerName = std::move(layerName);
}

int Renderer::sortingLayerValue() const {
    ResolveLayer();
    return cachedLayerValue;
}

Renderer::SortKey Renderer::sortKey() const {
    SortKey k;
    k.layer = sortingLayerValue();
    k.order = sortingOrder;
    const float z = transform()->position().z;
    // A NaN here would compare as neither before nor after any other z, which breaks the strict
    // ordering that sorting by DrawsBefore needs.
    k.z = std::isfinite(z) ? z : 0.0f;
    k.sequence = sequence;
    return k;
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3{}); }

Color Renderer::ApplyMaterial(Color c) const {
    Color out = c * material.color;
    if (material.lit) {
        float light = RenderSettings::lightIntensity;
        // Negative and NaN intensities become 0, and positive infinity becomes 1e6, so 0 times
        // light stays 0 instead of turning into NaN.
        if (!(light >= 0.0f) || !std::isfinite(light)) light = light > 0.0f ? 1e6f : 0.0f;
        out.r *= light;
        out.g *= light;
        out.b *= light;
    }
    return out;
}

Vector2 Renderer::ApplyTextureTransform(Vector2 uv) const {
    if (!material.HasTextureTransform()) return uv;
    // Flips to v up for the material and back afterwards: with scale 2 and offset 0, v 0.25
    // becomes 0.75, then 1.5, and returns as -0.5.
    const float vUp = 1.0f - uv.y;
    const float u = uv.x * material.mainTextureScale.x + material.mainTextureOffset.x;
    const float v = vUp * material.mainTextureScale.y + material.mainTextureOffset.y;
    return {u, 1.0f - v};
}

bool Renderer::IsVisibleTo(const Camera& camera) const {
    const Bounds b = bounds();
    const Rect view = camera.ViewWorldRect();
    const Vector3 lo = b.min(), hi = b.max();
    // Touching edges count as visible, so a box of zero size inside the view also passes.
    return hi.x >= view.xMin() && lo.x <= view.xMax() && hi.y >= view.yMin() && lo.y <= view.yMax();
}

void Renderer::SetScreenSpace(bool value) { screenSpace = value; }

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::instance()) rs->Register(this);
    OnRendererEnable();
}

void Renderer::OnDisable() {
    // The hook runs before unregistering, the reverse of OnEnable, so derived code sees the
    // renderer still listed in both hooks.
    OnRendererDisable();
    if (RenderSystem* rs = RenderSystem::instance()) rs->Unregister(this);
    registered = false;
}

}  // namespace engine
