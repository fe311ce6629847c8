// The per-frame step of the particle effects: emission by burst and by rate, motion, ageing and the
// removal of dead particles and finished instances.
#include "Game/Objects/fx_system.h"
#include "Math/angles.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// Zero length returns the zero vector instead of dividing by zero.
Math::Vector3 normalisedOrZero(const Math::Vector3& v) {
    const float length = Math::length(v);
    return length == 0.0f ? Math::Vector3{} : v / length;
}

// True once the list holds kMaxParticles or more.
bool full(const std::vector<FxSystem::Particle>& particles) {
    return particles.size() > FxSystem::kMaxParticles - 1;
}

} // namespace

// Tilts the unit axis by a random polar angle up to the half angle and spins it by a random
// azimuth. An axis no longer than kShortest becomes +Y. A non-positive or NaN half angle returns
// the axis without drawing any random numbers.
Math::Vector3 FxSystem::randomInCone(const Math::Vector3& axis, float halfAngleDegrees,
                                     std::mt19937& random) {
    const float axisLength = Math::length(axis);
    const Math::Vector3 n = axisLength > kShortest ? axis / axisLength : Math::Vector3{0.0f, 1.0f, 0.0f};
    if (!(halfAngleDegrees > 0.0f))
        return n;
    const float theta = halfAngleDegrees * Math::kPi / 180.0f * draw(random);
    const float phi = draw(random) * Math::kTwoPi;
    // w is picked away from n so that the cross product has length. t and b then complete a
    // perpendicular frame around n.
    const Math::Vector3 w =
        std::fabs(n.y) < 0.9f ? Math::Vector3{0.0f, 1.0f, 0.0f} : Math::Vector3{1.0f, 0.0f, 0.0f};
    const Math::Vector3 t = normalisedOrZero(Math::cross(n, w));
    const Math::Vector3 b = Math::cross(n, t);
    return normalisedOrZero(n * std::cos(theta) + (t * std::cos(phi) + b * std::sin(phi)) * std::sin(theta));
}

// Multiplies the local vector, as a row, by the emitter matrix: rows 0 to 2 are axes and row 3 is
// the translation. The result is then swapped to Y up and oriented by the instance.
Math::Vector3 FxSystem::emitterToWorld(const Instance& instance, const Emitter& emitter,
                                       const Math::Vector3& local, bool withTranslation) {
    const auto& m = emitter.matrix;
    float g[3];
    for (int i = 0; i < 3; ++i)
        g[i] = local.x * m[0][i] + local.y * m[1][i] + local.z * m[2][i] + (withTranslation ? m[3][i] : 0.0f);
    // Base-game axes (Z up) to the engine's (Y up).
    const float a = g[0], b = g[2], c = -g[1];
    // A direction with squared length above 0.5 sets the frame. With an identity matrix and
    // direction (0,1,0), r is (0,0,1) and u is (1,0,0), so local (1,2,3) becomes (1,3,-2).
    // Otherwise scriptDirection supplies the frame.
    if (Math::dot(instance.direction, instance.direction) > 0.5f) {
        const Math::Vector3& d = instance.direction;
        const Math::Vector3 w =
            std::fabs(d.x) < 0.95f ? Math::Vector3{1.0f, 0.0f, 0.0f} : Math::Vector3{0.0f, 0.0f, 1.0f};
        const Math::Vector3 r = normalisedOrZero(Math::cross(w, d));
        const Math::Vector3 u = Math::cross(d, r);
        return u * a + d * b + r * c;
    }
    const Math::Vector3& s = instance.scriptDirection;
    const Math::Vector3 w =
        std::fabs(s.y) < 0.95f ? Math::Vector3{0.0f, 1.0f, 0.0f} : Math::Vector3{1.0f, 0.0f, 0.0f};
    const Math::Vector3 r = normalisedOrZero(Math::cross(s, w));
    return s * a + Math::cross(r, s) * b + r * c;
}

// Record-built emitters have no placement to apply, so the local vector passes through unchanged.
Math::Vector3 FxSystem::emitterOffset(const Instance& instance, const Emitter& emitter,
                                      const Math::Vector3& local, bool withTranslation) {
    return emitter.recordBuilt ? local : emitterToWorld(instance, emitter, local, withTranslation);
}

void FxSystem::emit(Instance& instance, size_t emitterIndex, std::mt19937& random) {
    // Returns before any random draw when the list is full, which emitByRate relies on.
    if (full(particles))
        return;
    const Emitter& e = instance.emitters[emitterIndex];
    const float t = instance.time;

    // The lifetime is LIFE plus a random share of plus or minus BIAS. The check below also turns
    // NaN into kMinLife.
    float life = e.sampleOr("EMLIFE.LIFE", t, 1.0f) +
                 (2.0f * draw(random) - 1.0f) * e.sampleOr("EMLIFE.BIAS", t, 0.0f);
    if (!(life > kMinLife))
        life = kMinLife;

    Math::Vector3 ball;
    if (const Track* radius = e.track("EMSIZE.RADIUS")) {
        const float rho = radius->sample(t);
        if (rho > 0.0f) {
            const float u = draw(random);
            // The offset is a random direction over the whole sphere, scaled by rho times the cube
            // root of a draw.
            ball = randomInCone({0.0f, 1.0f, 0.0f}, 180.0f, random) * (rho * std::cbrt(u));
        }
    }
    const float boxX = e.halfExtents.x * (2.0f * draw(random) - 1.0f);
    const float boxY = e.halfExtents.y * (2.0f * draw(random) - 1.0f);
    const float boxZ = e.halfExtents.z * (2.0f * draw(random) - 1.0f);
    const Math::Vector3 local{ball.x + boxX, ball.y + boxY, ball.z + boxZ};

    Math::Vector3 position;
    Math::Vector3 axis;
    const auto emitterAxis = [&] {
        return Math::Vector3{e.sampleOr("EMDIR.DIRX", t, 0.0f), e.sampleOr("EMDIR.DIRY", t, 0.0f),
                             e.sampleOr("EMDIR.DIRZ", t, 1.0f)};
    };
    // Record-built emitters offset unrotated and aim along the script direction when one is set.
    // Project emitters rotate the offset through their matrix and the instance frame.
    if (e.recordBuilt) {
        position = instance.position + local;
        axis = instance.hasScriptDirection ? instance.scriptDirection : emitterAxis();
    } else {
        position = instance.position + emitterToWorld(instance, e, local, true);
        axis = emitterAxis();
    }

    const float low = e.sampleOr("EMANGLE.MIN", t, 0.0f);
    const float high = e.sampleOr("EMANGLE.MAX", t, low);
    const float angle = low + draw(random) * (high - low);
    // A zero or NaN axis falls back to +Z before the cone is drawn.
    if (!(Math::length(axis) > kShortest))
        axis = {0.0f, 0.0f, 1.0f};
    Math::Vector3 v = randomInCone(axis, angle, random);
    const float speed = e.sampleOr("EMSPEED.SPEED", t, 0.0f) +
                        (2.0f * draw(random) - 1.0f) * e.sampleOr("EMSPEED.BIAS", t, 0.0f);
    // The direction is rotated without translation because it is a direction, not a point.
    if (!e.recordBuilt)
        v = emitterToWorld(instance, e, v, false);
    const Math::Vector3 velocity = v * speed;

    const auto index = uint32_t(emitterIndex);
    // Without trails, one particle is made. Otherwise the trail copies share one velocity and sit
    // trailStep seconds apart along it: velocity (0,2,0), step 0.1 and three trails give Y offsets
    // of 0, 0.2 and 0.4. Each particle adds to aliveCount, which update lowers on removal.
    if (e.trailCount < 1) {
        particles.push_back({instance.id, index, position, velocity, 0.0f, life});
        ++instance.aliveCount[emitterIndex];
        return;
    }
    for (int32_t k = 0; k < e.trailCount && !full(particles); ++k) {
        particles.push_back(
            {instance.id, index, position + velocity * (float(k) * e.trailStep), velocity, 0.0f, life});
        ++instance.aliveCount[emitterIndex];
    }
}

// Rate emission owes rate x dt particles. Once no emission can succeed (the list is full, or the
// emitter is at its cap) the whole owed particles are dropped and only the fraction is kept: a
// refused emission draws nothing, so the result is the same as refusing them one by one, without
// spending a frame on a huge or endless debt.
void FxSystem::emitByRate(Instance& instance, size_t emitterIndex, float dt, std::mt19937& random) {
    const Emitter& e = instance.emitters[emitterIndex];
    float rate = e.sampleOr("EMRATE.RATE", instance.time, 0.0f);
    // Non-finite rates and debts are reset to zero, so the loop below can count the debt down.
    if (!std::isfinite(rate))
        rate = 0.0f;
    float& owed = instance.rateAccumulator[emitterIndex];
    // A rate of 30 at dt 1/60 adds 0.5, so one particle leaves every second frame.
    owed += rate * dt;
    if (!std::isfinite(owed))
        owed = 0.0f;
    while (owed >= 1.0f) {
        // An aliveCap of 0 or less means no cap. When emission is refused, floor keeps only the
        // fraction: a debt of 5.3 becomes 0.3.
        const bool capped = e.aliveCap > 0 && instance.aliveCount[emitterIndex] >= e.aliveCap;
        if (full(particles) || capped) {
            owed -= std::floor(owed);
            break;
        }
        owed -= 1.0f;
        emit(instance, emitterIndex, random);
    }
}

void FxSystem::update(float dt, std::mt19937& random) {
    for (Instance& current : instances) {
        // Instances not yet started, or already stopping, emit nothing, but their particles keep
        // moving below until they die.
        if (!current.started || current.stopping)
            continue;
        for (size_t i = 0; i < current.emitters.size(); ++i) {
            const int32_t burst = current.emitters[i].burstCount;
            // Each burst fires once per cycle, and burstDone is cleared when a looping effect
            // wraps.
            if (burst > 0 && !current.burstDone[i]) {
                current.burstDone[i] = true;
                for (int32_t k = 0; k < burst && !full(particles); ++k)
                    emit(current, i, random);
            }
            emitByRate(current, i, dt, random);
        }
        // Time advances after emission. A looping effect of length 2 that reaches 2.05 wraps to
        // 0.05, while a one-shot marks itself stopping.
        current.time += dt;
        if (current.time >= current.effect->length) {
            if (current.effect->looping) {
                current.time = std::fmod(current.time, current.effect->length);
                std::fill(current.burstDone.begin(), current.burstDone.end(), false);
            } else {
                current.stopping = true;
            }
        }
    }

    // Particles age even after their instance is gone, but only owned ones move. Track time here
    // is the fraction of life, not instance time.
    for (Particle& particle : particles) {
        const Instance* owner = find(particle.instanceId);
        particle.age += dt;
        if (!owner)
            continue;
        const Emitter& e = owner->emitters[particle.emitterIndex];
        const float t = std::clamp(particle.age / particle.life, 0.0f, 1.0f);
        Math::Vector3 force{e.sampleOr("FORCE.FORCEX", t, 0.0f), e.sampleOr("FORCE.FORCEY", t, 0.0f),
                            e.sampleOr("FORCE.FORCEZ", t, 0.0f)};
        if (!e.recordBuilt)
            force = emitterToWorld(*owner, e, force, false);
        particle.velocity += force * dt;
        if (const Track* noise = e.track("NOISE.NOISE")) {
            const float n = noise->sample(t);
            if (n > 0.0f) {
                // The random kick on each axis is at most n × dt.
                const float j = n * dt;
                const float r1 = draw(random), r2 = draw(random), r3 = draw(random);
                particle.velocity +=
                    Math::Vector3{(2.0f * r1 - 1.0f) * j, (2.0f * r2 - 1.0f) * j, (2.0f * r3 - 1.0f) * j};
            }
        }
        if (const Track* friction = e.track("FRICTION.FRICTION")) {
            const float phi = friction->sample(t);
            if (phi > 0.0f)
                particle.velocity *= std::max(0.0f, 1.0f - phi * dt);
        }
        particle.position += particle.velocity * dt;
    }

    // A dead particle (age at least life) is replaced by the last one, and i is not advanced so
    // the moved particle is checked too. List order is not kept.
    for (size_t i = 0; i < particles.size();) {
        const Particle& particle = particles[i];
        if (particle.life > particle.age) {
            ++i;
            continue;
        }
        if (Instance* owner = find(particle.instanceId))
            --owner->aliveCount[particle.emitterIndex];
        particles[i] = particles.back();
        particles.pop_back();
    }

    // An instance goes only when it is stopping and every emitter count is zero or below. One with
    // no emitters goes as soon as it stops.
    std::erase_if(instances, [](const Instance& candidate) {
        return candidate.stopping && std::all_of(candidate.aliveCount.begin(), candidate.aliveCount.end(),
                                                 [](int32_t n) { return n <= 0; });
    });
}

} // namespace Game
