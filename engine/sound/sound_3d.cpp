/*
 * Turns world vectors into audio vectors and hands them straight to the sound's buffer; a position
 * or velocity given before there is a buffer is refused, not remembered for a later load.
 */
#include "engine/sound/sound_3d.h"

#include "engine/sound/sound_system.h"

namespace sound {

Status Sound3D::setPan(int) { return E_NOTIMPL; }

Status Sound3D::load(std::string_view fileName, SoundSystem* system, const sys::ContentFolder& folder) {
    return loadBuffer(fileName, system, folder, true);
}

Status Sound3D::setPosition(const d3dx::Vector3& positionM) {
    return buffer ? buffer->setPosition(toAudio(positionM)) : DSERR_UNINITIALIZED;
}

Status Sound3D::setVelocity(const d3dx::Vector3& velocityMPerS) {
    return buffer ? buffer->setVelocity(toAudio(velocityMPerS)) : DSERR_UNINITIALIZED;
}

}  // namespace sound
