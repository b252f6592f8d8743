#include "world/collision/collision_model.h"

#include <cmath>

namespace world {
namespace {

using d3dx::Matrix;
using d3dx::Vector3;

constexpr float kSampleStep = 0.25f;
constexpr int kSamples = 5;
// Refinement stops once the relative motion still unresolved is below this distance.
constexpr float kRefineDistance = 0.01f;
// Enough halvings for any speed a body reaches in one step; the cap keeps a body that
// has blown up from spinning the step.
constexpr int kMaxRefinements = 24;

bool finiteMatrix(const Matrix& m) {
    for (const auto& row : m.m) {
        for (float v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

// The two poses of one model over the last step, kept while its transform is moved about.
struct Motion {
    CollisionModel& model;
    Matrix previous;
    Matrix current;
    bool moving;

    explicit Motion(CollisionModel& m)
        : model(m), previous(m.previousTransform()), current(m.currentTransform()),
          moving(d3dx::vec3Length(m.lastTranslation()) > 0.0f) {}

    [[nodiscard]] Matrix at(float t) const { return interpolateTransform(previous, current, t); }
    void moveTo(float t) const {
        if (moving) model.setTransform(at(t));
    }
    void place(const Matrix& pose) const {
        if (moving) model.setTransform(pose);
    }
    void restore() const {
        if (moving) {
            model.setTransform(previous);
            model.setTransform(current);
        }
    }
    [[nodiscard]] bool finite() const { return finiteMatrix(previous) && finiteMatrix(current); }
};

}  // namespace

bool CollisionModel::sweptCollide(CollisionModel& other, CollisionContacts& out) {
    out.count = 0;
    const Motion a(*this);
    const Motion b(other);
    const Vector3 dA = lastTranslation();
    const float lenA = d3dx::vec3Length(dA);
    const float rel = d3dx::vec3Length(dA - other.lastTranslation());
    if (!a.finite() || !b.finite() || !std::isfinite(lenA) || !std::isfinite(rel)) return false;

    float hit = -1.0f;
    float lastFree = 0.0f;
    for (int i = 0; i < kSamples; ++i) {
        const float t = kSampleStep * static_cast<float>(i);
        a.moveTo(t);
        b.moveTo(t);
        if (overlaps(other)) {
            hit = t;
            break;
        }
        lastFree = t;
    }
    if (hit < 0.0f) {
        a.restore();
        b.restore();
        return false;
    }

    float t = hit;
    Matrix finalA = a.previous;
    Matrix finalB = b.previous;
    if (hit > 0.0f) {
        // Bisect between the last free sample and the first hit while the relative motion
        // across the remaining interval is still noticeable.
        const float span = hit - lastFree;
        const float reach = rel * span;
        t = hit - span * 0.5f;
        float h = span;
        finalA = a.current;
        finalB = b.current;
        for (int i = 0; i < kMaxRefinements && reach * h > kRefineDistance; ++i) {
            h *= 0.5f;
            a.moveTo(t);
            b.moveTo(t);
            if (overlaps(other)) {
                finalA = a.moving ? a.at(t) : a.current;
                finalB = b.moving ? b.at(t) : b.current;
                t -= h;
            } else {
                t += h;
            }
        }
    }

    a.place(finalA);
    b.place(finalB);
    contacts(other, out);

    // Carry the contacts found at the time of impact to where this model ends the step.
    if (t < 1.0f) {
        const Vector3 n = d3dx::vec3Normalize(dA);
        const float f = 1.0f - t;
        for (int k = 0; k < out.count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            out.points[i] += dA * f;
            out.depths[i] -= d3dx::vec3Dot(n, out.normals[i]) * f * lenA;
        }
    }

    a.restore();
    b.restore();
    return true;
}

}  // namespace world
