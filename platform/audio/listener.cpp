#include "platform/audio/listener.h"

#include <cmath>

namespace audio {

namespace {
bool usableDirection(const Vec3& v) {
    return isFinite(v) && (v.x * v.x + v.y * v.y + v.z * v.z) > 1e-12f;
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
    if (!usableDirection(front) || !usableDirection(top)) {
        return DSERR_INVALIDPARAM;
    }
    front_ = front;
    top_ = top;
    applyOrientation(front, top);
    return S_OK;
}

Status Listener::setRolloffFactor(float rolloff) {
    if (!std::isfinite(rolloff) || rolloff < 0.0f || rolloff > kMaxRolloffFactor) {
        return DSERR_INVALIDPARAM;
    }
    rolloff_ = rolloff;
    applyRolloffFactor(rolloff);
    return S_OK;
}

}  // namespace audio
