/*
 * Carries a pooled projectile from launch to landing. Init undoes what the last landing left
 * behind and sets the velocity; Update then turns it along its path until it drops to the ground,
 * while trigger contacts are filtered and turned into damage. Both ends meet in StopProjectile,
 * which freezes the body and either schedules the return to the pool or makes it at once. The
 * hasStopped flag keeps late contacts and repeated stops from acting twice.
 */
#include "game/units/Arrow.hpp"

#include <cmath>

#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "game/battle/Ai.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/Team.hpp"
#include "game/battle/Unit.hpp"
#include "game/units/SetInActiveAfterTimeOnDemand.hpp"

ENGINE_REGISTER(Arrow);

using engine::Vector2;
using engine::Vector3;
using engine::Mathf::Sign;

void Arrow::Reflect(engine::Reflector<Arrow>& r) {
    r.field("launchY", &Arrow::launchY);
    r.field("rigidbody2d", &Arrow::rigidbody2d);
    r.field("damage", &Arrow::damage);
    r.field("projectileSpeed", &Arrow::projectileSpeed);
    r.field("doesStickIn", &Arrow::doesStickIn);
    r.field("causesHeadShotAnimation", &Arrow::causesHeadShotAnimation);
    r.field("poisonAmount", &Arrow::poisonAmount);
    r.field("hasReducedDamageToStatue", &Arrow::hasReducedDamageToStatue);
    r.field("DAMAGE_REDUCTION_TO_STATUE", &Arrow::DAMAGE_REDUCTION_TO_STATUE);
    // StopProjectile passes this same string to Invoke, so the two must be changed together.
    r.method("SetInActive", &Arrow::SetInActive);
}

void Arrow::SetEffectEmission(engine::GameObject* effect, bool on) {
    if (!effect) return;
    if (auto* ps = effect->GetComponent<engine::ParticleSystem>()) ps->emission = on;
    engine::Transform* t = effect->transform();
    if (t->childCount() > 0)
        if (auto* ps = t->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>())
            ps->emission = on;
}

engine::Collider2D* Arrow::Collider() {
    if (!collider) collider = GetComponent<engine::Collider2D>();
    return collider.Get();
}

void Arrow::Start() {
    if (!rigidbody2d) rigidbody2d = GetComponent<engine::Rigidbody2D>();
}

// ---------------------------------------------------------------- flight

void Arrow::Init(Vector2 arrowVector, float drawPower, Unit* inflictor_) {
    hasStopped = false;
    // A pooled copy may still carry the hide timer of its last flight.
    CancelInvoke();
    // A launch may come before Start has run, so the body is looked up here as well.
    if (!rigidbody2d) rigidbody2d = GetComponent<engine::Rigidbody2D>();
    engine::Rigidbody2D* body = rigidbody2d.Get();
    if (body) {
        // StopProjectile left the body kinematic and frozen and the collider off; without this a
        // reused copy would neither fly nor hit.
        body->SetKinematic(false);
        body->freezeRotation = false;
    }
    if (auto* c = Collider()) c->SetEnabled(true);
    transform()->SetParent(nullptr, true);

    // Only the direction of arrowVector counts, not its length: a draw power of 0.6 at speed 15
    // launches at 9.
    if (body) body->SetVelocity(arrowVector.normalized() * drawPower * projectileSpeed);
    inflictor = inflictor_;
    SetEnabled(true);

    // Taken once only. Reading the scale at every launch would compound the battlefield factor:
    // 0.9 would become 0.81 on the second flight.
    if (!hasOriginalScale) {
        originalScale = transform()->localScale();
        hasOriginalScale = true;
    }
    transform()->SetLocalScale(originalScale * Game::BattlefieldScale(launchY));

    Game::SetRenderLayer(gameObject(), inflictor_ ? inflictor_->Position().y : launchY);
    UpdateRotation();
}

void Arrow::UpdateRotation() {
    engine::Rigidbody2D* body = rigidbody2d.Get();
    if (!body) return;
    const Vector2 v = body->velocity();
    const float angle = engine::Mathf::Atan2(v.y, v.x) * engine::Rad2Deg;
    body->MoveRotation(angle);
    // The body turns at the next step; the picture must point the right way from its first frame.
    transform()->SetRotation(angle);
}

void Arrow::Update() {
    if (hasStopped) return;
    // Height and depth share the y axis, so the launch depth doubles as the ground level.
    if (transform()->position().y < launchY) {
        StopProjectile(nullptr, nullptr, true);
        return;
    }
    UpdateRotation();
}

// ---------------------------------------------------------------- contact

void Arrow::OnTriggerEnter2D(engine::Collider2D* other) {
    if (hasStopped || !other) return;
    engine::Transform* parent = other->transform()->parent();
    if (!parent) return;
    Unit* unit = parent->gameObject()->GetComponent<Unit>();
    if (!unit || unit->IsDead()) return;

    Unit* shooter = inflictor.Get();
    // If the shooter is gone or is aiming at another unit, the narrow band applies.
    const float band =
        (shooter && shooter->ai && shooter->ai->target.Get() == unit) ? TARGET_DEPTH_BAND : DEPTH_BAND;

    // A barricade belongs to no side and stops everyone's projectiles.
    const bool isBarricade = unit->type == Unit::Type::BARRICADE;
    // Units of the same side, and units without a side, let the projectile pass.
    if (!isBarricade && (!unit->team || unit->team == team)) return;

    const Vector3 here = transform()->position();
    const Vector3 at = unit->Position();
    bool isHeadShot = false;
    if (std::fabs(at.y - launchY) < band) {
        // Projectiles fly over units standing at or behind their own wall.
        if (!isBarricade && unit->team) {
            if (engine::GameObject* wall = unit->team->wall.Get()) {
                // Multiplying by the direction makes one test serve both sides: with d = -1 and
                // the wall at 20, a unit at 21 gives -21 <= -20 and is skipped.
                const float d = static_cast<float>(unit->team->direction);
                if (at.x * d <= wall->transform()->position().x * d) return;
            }
        }
        if (unit->type != Unit::Type::STATUE && !isBarricade) {
            const engine::Bounds b = other->bounds();
            const float height = b.size().y;
            // Measured down from the top of the box. For a box 2 high with its top at 3, a hit at
            // y = 2.2 gives 0.4 and counts; one at 2.0 gives 0.5 and does not.
            isHeadShot = height > 0.0f && (b.max().y - here.y) / height < HEAD_SHOT_SHARE;
        }
    } else if (!isBarricade) {
        // Outside the depth band other units are missed, but a barricade is still struck.
        return;
    }

    float amount = damage;
    if (hasReducedDamageToStatue) amount *= DAMAGE_REDUCTION_TO_STATUE;
    if (isHeadShot) amount += shooter ? shooter->headShotBonusDamage : 0.0f;
    // Must be read before StopProjectile sets the velocity to zero.
    const float direction = Sign(rigidbody2d ? rigidbody2d->velocity().x : 0.0f);

    // Damage may destroy the unit or its objects, so both are held by handle and fetched again
    // afterwards instead of reusing the raw pointers.
    engine::Handle<Unit> hit(unit);
    engine::Handle<engine::Transform> stuckInto(parent);
    unit->Damage(amount, direction, shooter, isHeadShot && causesHeadShotAnimation, true,
                 Unit::DAMAGE_TYPE::NORMAL);
    unit = hit.Get();
    if (unit && poisonAmount > 0) unit->Poison(poisonAmount);
    // The blow may also have ended this projectile; then there is nothing left to stop.
    if (!this->gameObject()->activeInHierarchy() || hasStopped) return;
    // A unit that no longer exists counts as killed. A deadly head shot leaves no projectile
    // sticking in the victim.
    const bool killed = !unit || unit->IsDead();
    StopProjectile(stuckInto.Get(), unit, !(isHeadShot && killed));
}

// ---------------------------------------------------------------- landing

void Arrow::StopProjectile(engine::Transform* stuckInto, Unit* unit, bool shouldStick) {
    if (hasStopped) return;
    // Set before anything else, so that a further call during the landing returns at once.
    hasStopped = true;
    if (engine::Rigidbody2D* body = rigidbody2d.Get()) {
        body->SetKinematic(true);
        body->SetVelocity(Vector2{});
        body->freezeRotation = true;
    }
    if (auto* c = Collider()) c->SetEnabled(false);

    if (stuckInto) {
        transform()->SetParent(stuckInto, true);
        if (engine::Transform* holder = stuckInto->parent()) {
            if (auto* renderer = holder->gameObject()->GetComponentInChildren<engine::Renderer>(true)) {
                const Vector3 p = transform()->position();
                transform()->SetPosition({p.x, p.y, renderer->transform()->position().z + 0.1f});
            }
        }
    } else {
        SoundManager::PlayRandomSound("ArrowImpact", transform()->position(), 1.0f, true, 200,
                                      SoundManager::MIXER_GROUP::DUCK2);
    }

    engine::GameObject* flame = ArrowEffect.Get();
    // The flame is detached so that it is not hidden along with the projectile; with emission off,
    // particles already in the air can fade out. Clearing hasEffect keeps the next flight from
    // handling the same flame again.
    if (hasEffect && flame && flame->activeSelf()) {
        engine::GameObject* impact = AssetCache::GetEffect("ArrowImpact");
        // UpdateRotation points the right axis along the flight, so the impact sits 0.3 ahead of
        // the projectile's centre.
        impact->transform()->SetPosition(transform()->position() + transform()->right() * 0.3f);
        SetEffectEmission(flame, false);
        flame->transform()->SetParent(nullptr, true);
        if (auto* timer = flame->GetComponent<SetInActiveAfterTimeOnDemand>()) timer->StartTimer();
        hasEffect = false;
    }

    if (shouldStick && doesStickIn) {
        // The ground and statues keep it for 6 s, other units for 0.3 s.
        const bool longStay = !stuckInto || (unit && unit->type == Unit::Type::STATUE);
        Invoke("SetInActive", longStay ? STUCK_IN_GROUND_TIME : STUCK_IN_UNIT_TIME);
    } else {
        SetInActive();
    }
    // Stops the per-frame update while it is stuck; Init enables it again.
    SetEnabled(false);
}

void Arrow::SetInActive() {
    gameObject()->SetActive(false);
    // Detached so that a pooled copy does not stay tied to the unit it struck.
    transform()->SetParent(nullptr, true);
    CancelInvoke();
}
