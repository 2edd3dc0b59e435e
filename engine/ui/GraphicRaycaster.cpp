/*
 * Finds the topmost graphic of one canvas that takes the pointer at a screen point. Raycast checks
 * the canvas, maps the point into its world space and asks the groups above it, then RaycastWalk
 * descends the canvas's subtree, carrying the transform and the group state down. Enabled
 * raycasters register in a shared list.
 */
#include "engine/ui/GraphicRaycaster.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {

// Whether the groups above the canvas let raycasts through.
bool GroupsBlockAbove(const Transform* t) {
    // Climbs from the nearest group outward and returns true when raycasts pass. A group's own
    // blocksRaycasts is tested before ignoreParentGroups ends the climb, so that flag only shuts
    // out groups further up.
    for (; t; t = t->parent()) {
        for (auto& c : t->gameObject()->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

struct RaycastWalk {
    Vector2 point;  // in the canvas's world space

    Graphic* Node(RectTransform* t, const Affine2D& parentToWorld, bool blocks, bool isRoot) const {
        GameObject* go = t->gameObject();
        if (!go->activeSelf()) return nullptr;
        Canvas* nested = detail::UiAccess::canvas(*t);
        // A nested canvas that draws its own subtree is left to its own raycaster; the root is
        // exempt, or the walk would end at once.
        if (!isRoot && nested && nested->enabled() && nested->drawsOwnSubtree()) return nullptr;
        const Affine2D m =
            parentToWorld * Affine2D::FromTRS(t->localPosition(), t->localRotation(), t->localScale());
        // A false value does not end the walk, because a group deeper down with ignoreParentGroups
        // can turn hits on again for its own subtree.
        if (CanvasGroup* g = detail::UiAccess::group(*t); g && g->enabled())
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;

        Vector2 local{};
        bool haveLocal = false;
        // Inverts the matrix at most once per node, and only if a mask or graphic needs the point.
        auto localPoint = [&] {
            if (!haveLocal) {
                const Vector3 p = m.Inverse().Apply({point.x, point.y, 0.0f});
                local = {p.x, p.y};
                haveLocal = true;
            }
            return local;
        };
        // A point outside an enabled mask's rect rules out the whole subtree, the masked object's
        // own graphic included.
        if (Mask* mask = detail::UiAccess::mask(*t); mask && mask->enabled())
            if (!t->rect().Contains(localPoint())) return nullptr;

        const auto& kids = t->Children();
        // Children go before their parent and later siblings before earlier ones, so the first hit
        // is the topmost.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (auto* c = dynamic_cast<RectTransform*>(*it))
                if (Graphic* hit = Node(c, m, blocks, false)) return hit;

        Graphic* graphic = detail::UiAccess::graphic(*t);
        if (blocks && graphic && graphic->enabled() && graphic->raycastTarget &&
            graphic->Raycast(localPoint()))
            return graphic;
        return nullptr;
    }
};

}  // namespace

ENGINE_REGISTER(GraphicRaycaster);

GraphicRaycaster::~GraphicRaycaster() { detail::Ui().raycasters.Remove(this); }

void GraphicRaycaster::Reflect(Reflector<GraphicRaycaster>& /*r*/) {}

void GraphicRaycaster::OnEnable() { detail::Ui().raycasters.Add(this); }
void GraphicRaycaster::OnDisable() { detail::Ui().raycasters.Remove(this); }

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

bool GraphicRaycaster::Raycast(Vector2 screenPoint, RaycastResult& result) const {
    // Cleared first, so every false return leaves an empty result.
    result = RaycastResult{};
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled() || !isActiveAndEnabled() || !c->drawsOwnSubtree()) return false;
    RectTransform* rt = c->rectTransform();
    if (!rt) return false;
    Vector3 world;
    if (!c->ScreenToWorldPoint(screenPoint, world)) return false;
    const Transform* parent = rt->parent();
    // The walk starts at the canvas's own rect and never sees these groups, so they are checked
    // here.
    if (!GroupsBlockAbove(parent)) return false;
    const Affine2D parentToWorld = parent ? parent->localToWorld() : Affine2D{};
    RaycastWalk walk{{world.x, world.y}};
    Graphic* hit = walk.Node(rt, parentToWorld, true, true);
    if (!hit) return false;
    result.gameObject = hit->gameObject();
    result.graphic = hit;
    result.canvas = c;
    result.screenPosition = screenPoint;
    result.worldPosition = world;
    return true;
}

}  // namespace engine
