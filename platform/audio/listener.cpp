/*
 * Guards the listener's settings: each setter rejects unusable input, then stores the value and
 * passes it to the backend through its apply hook. A rejected call changes neither the stored
 * value nor the backend, so the two stay in step.
 */
#include "platform/audio/listener.h"

#include <cmath>

namespace audio {

namespace {
float lengthSquared(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The limit is on the squared length, so a vector must be longer than about 1e-6.
bool usableDirection(const Vec3& v) { return isFinite(v) && lengthSquared(v) > 1e-12f; }

// Front and top along one line leave no side to put sounds on.
bool parallel(const Vec3& a, const Vec3& b) {
    const Vec3 cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // The squared cross product equals both squared lengths times the squared sine of the angle,
    // so scaling by the lengths makes this a test of angle alone.
    return lengthSquared(cross) <= 1e-12f * lengthSquared(a) * lengthSquared(b);
}
}  // namespace

Status Listener::setPosition(const Vec3& positionM) {
    if (!isFinite(positionM)) {
        return DSERR_INVALIDPARAM;
    }
    position_ = positionM;
    applyPosition(positionM);
    return S_OK;
}

Status Listener::setVelocity(const Vec3& velocityMPerS) {
    if (!isFinite(velocityMPerS)) {
        return DSERR_INVALIDPARAM;
    }
    velocity_ = velocityMPerS;
    applyVelocity(velocityMPerS);
    return S_OK;
}

Status Listener::setOrientation(const Vec3& front, const Vec3& top) {
    if (!usableDirection(front) || !usableDirection(top) || parallel(front, top)) {
        return DSERR_INVALIDPARAM;
    }
    front_ = front;
    top_ = top;
    applyOrientation(front, top);
    return S_OK;
}

Status Listener::setRolloffFactor(float rolloff) {
    // NaN would slip past both range comparisons, hence the separate finite test.
    if (!std::isfinite(rolloff) || rolloff < 0.0f || rolloff > kMaxRolloffFactor) {
        return DSERR_INVALIDPARAM;
    }
    rolloff_ = rolloff;
    applyRolloffFactor(rolloff);
    return S_OK;
}

}  // namespace audio
