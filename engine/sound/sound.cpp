/*
 * Wraps one audio buffer and turns simple volume, pan and fade values into the buffer's units. The
 * volume and fade live in the object, not in the buffer, so they can be set before loading and are
 * applied to each new buffer. A fade runs only as far as updateVolumeFade is called, and each step
 * goes through setSoundVolume.
 */
#include "engine/sound/sound.h"

#include <algorithm>
#include <cmath>

#include "engine/sound/sound_system.h"

namespace sound {

Status Sound::setPan(int pan) {
    if (!buffer) {
        return DSERR_UNINITIALIZED;
    }
    // The buffer takes hundredths of a decibel: a pan of 50 becomes 5000, and 250 is clamped to
    // 100 and becomes 10000.
    return buffer->setPan(std::clamp(pan, -100, 100) * 100);
}

Status Sound::load(std::string_view fileName, SoundSystem* system, const sys::ContentFolder& folder) {
    return loadBuffer(fileName, system, folder, false);
}

Status Sound::loadBuffer(std::string_view fileName, SoundSystem* system, const sys::ContentFolder& folder,
                         bool is3D) {
    if (system == nullptr) {
        return DSERR_UNINITIALIZED;
    }
    // Loading goes into a local pointer, so a failure keeps the old buffer and its sound.
    std::unique_ptr<audio::AudioBuffer> loaded;
    if (const Status s = system->createSoundBuffer(folder, fileName, loaded, is3D); failed(s)) {
        return s;
    }
    buffer = std::move(loaded);
    // The new buffer does not know the stored volume, so it is applied again.
    setSoundVolume(volume);
    return S_OK;
}

void Sound::playSoundOnce() {
    if (buffer) {
        (void)buffer->play(false);
    }
}

void Sound::playSoundLoop() {
    if (buffer) {
        (void)buffer->play(true);
    }
}

void Sound::stopSoundBuffer() {
    if (buffer) {
        (void)buffer->stop();
    }
}

void Sound::rewindSound() {
    if (buffer) {
        (void)buffer->setCurrentPosition(0);
    }
}

bool Sound::isSoundPlaying() const { return buffer && buffer->isPlaying(); }

void Sound::setSoundVolume(int v) {
    volume = std::clamp(v, 0, 100);
    if (buffer) {
        (void)buffer->setVolume((volume - 100) * 100);
    }
}

Status Sound::setFrequency(std::uint32_t hz) { return buffer ? buffer->setFrequency(hz) : DSERR_UNINITIALIZED; }

void Sound::startVolumeFade(int from, int to, int durationMs) {
    fade = Fade{from, to, 0, durationMs, false};
    setSoundVolume(from);
    if (durationMs <= 0) {
        finishFade();
    }
}

void Sound::finishFade() {
    setSoundVolume(fade.end);
    fade.finished = true;
}

void Sound::updateVolumeFade(int elapsedMs) {
    if (fade.finished) {
        return;
    }
    if (fade.durationMs <= 0) {
        finishFade();
        return;
    }
    // Comparing with the time left avoids overflow in the sum. Landing exactly on the end does not
    // finish the fade: it sets the end volume through t = 1, and a later call with positive time
    // finishes.
    if (elapsedMs > fade.durationMs - fade.elapsedMs) {
        finishFade();
        return;
    }
    fade.elapsedMs += std::max(elapsedMs, 0);
    const double t = static_cast<double>(fade.elapsedMs) / fade.durationMs;
    // From 0 to 100 over 300 ms, 100 ms in, t is 0.333 and the volume 33, as the fraction is cut.
    setSoundVolume(static_cast<int>(std::trunc((1.0 - t) * fade.start + t * fade.end)));
}

const audio::WaveFormat* Sound::waveFormat() const { return buffer ? &buffer->format() : nullptr; }

std::uint32_t Sound::bufferBytes() const { return buffer ? buffer->sizeBytes() : 0u; }

std::span<std::uint8_t> Sound::lockBuffer() { return buffer ? buffer->lock() : std::span<std::uint8_t>{}; }

Status Sound::unlockBuffer() { return buffer ? buffer->unlock() : DSERR_UNINITIALIZED; }

Status Sound::createBuffer(SoundSystem* system, const audio::BufferDesc& desc) {
    if (system == nullptr) {
        return DSERR_UNINITIALIZED;
    }
    std::unique_ptr<audio::AudioBuffer> made;
    if (const Status s = system->createBuffer(desc, made); failed(s)) {
        return s;
    }
    // The old buffer is released only now that the new one exists.
    buffer = std::move(made);
    setSoundVolume(volume);
    return S_OK;
}

}  // namespace sound
