/*
 * Drives the audio device and turns content files into playable buffers. A file passes through
 * reading, decoding, a size check, buffer creation and the copy of its samples, and the first step
 * that fails ends the call with its status. The listener pointer doubles as the started flag: it
 * is null until initSoundSystem has opened the device, and until then buffer and listener calls
 * answer DSERR_UNINITIALIZED.
 */
#include "engine/sound/sound_system.h"

#include <string>
#include <vector>

#include "engine/sound/sound_file.h"
#include "platform/base/log.h"

namespace sound {

SoundSystem::SoundSystem(std::unique_ptr<audio::AudioDevice> device) : device(std::move(device)) {}

SoundSystem::~SoundSystem() = default;

Status SoundSystem::initSoundSystem() {
    if (const Status s = device->open(); failed(s)) {
        return s;
    }
    (void)device->setPrimaryFormat(audio::primaryFormat());
    // The device keeps ownership of the listener; this class only borrows the pointer, so it must
    // not be used after the device is gone.
    audio::Listener* opened = device->listener();
    if (opened == nullptr) {
        return DSERR_UNINITIALIZED;
    }
    const Status s = opened->setRolloffFactor(kListenerRolloff);
    listener = opened;
    return s;
}

Status SoundSystem::createSoundBuffer(const sys::ContentFolder& folder, std::string_view fileName,
                                      std::unique_ptr<audio::AudioBuffer>& out, bool is3D) {
    if (!isStarted()) {
        return DSERR_UNINITIALIZED;
    }
    std::vector<std::uint8_t> bytes;
    if (const sys::NameError e = folder.readFile(fileName, bytes); e != sys::NameError::None) {
        qxlog::write(qxlog::Level::Warning, "sound", "cannot read sound %s: %s", folder.pathForNotice(fileName).c_str(),
                     sys::nameErrorText(e));
        return E_FAIL;
    }
    SoundData data;
    // The same name that found the file also chooses its decoder, so a wrong extension shows up
    // here as a decoding failure.
    if (const Status s = decodeSoundFile(fileName, bytes, data); failed(s)) {
        qxlog::write(qxlog::Level::Warning, "sound", "sound %s is not a playable sound file: %s",
                     folder.pathForNotice(fileName).c_str(), statusText(s));
        return s;
    }
    // This must stand before the cast to 32 bits below, which would otherwise cut a larger size
    // silently.
    if (data.samples.size() > audio::kMaxBufferBytes) {
        return DSERR_INVALIDPARAM;
    }
    audio::BufferDesc desc;
    // Pan and 3-D control exclude each other in a buffer, so each kind of sound gets just one of
    // them; volume and frequency control go to both.
    desc.flags = audio::kCtrlVolume | audio::kCtrlFrequency | (is3D ? audio::kCtrl3D : audio::kCtrlPan);
    desc.bufferBytes = static_cast<std::uint32_t>(data.samples.size());
    desc.format = data.format;
    std::unique_ptr<audio::AudioBuffer> buffer;
    if (const Status s = device->createBuffer(desc, buffer); failed(s)) {
        qxlog::write(qxlog::Level::Warning, "sound", "sound %s cannot be played%s: %s",
                     folder.pathForNotice(fileName).c_str(), is3D && data.format.channels != 1 ? " in 3-D (not mono)" : "",
                     statusText(s));
        return s;
    }
    auto target = buffer->lock();
    // The copy has no bound of its own: it relies on the locked span being as long as the samples,
    // which is the length asked for in bufferBytes.
    std::copy(data.samples.begin(), data.samples.end(), target.begin());
    if (const Status s = buffer->unlock(); failed(s)) {
        return s;
    }
    // The caller's pointer is replaced only now, so a failure in an earlier step leaves the buffer
    // it held untouched.
    out = std::move(buffer);
    return S_OK;
}

Status SoundSystem::createBuffer(const audio::BufferDesc& desc, std::unique_ptr<audio::AudioBuffer>& out) {
    if (!isStarted()) {
        return DSERR_UNINITIALIZED;
    }
    return device->createBuffer(desc, out);
}

Status SoundSystem::setListenerPosition(const d3dx::Vector3& positionM) {
    return listener ? listener->setPosition(toAudio(positionM)) : DSERR_UNINITIALIZED;
}

Status SoundSystem::setListenerOrientation(const d3dx::Vector3& front, const d3dx::Vector3& top) {
    return listener ? listener->setOrientation(toAudio(front), toAudio(top)) : DSERR_UNINITIALIZED;
}

Status SoundSystem::setListenerVelocity(const d3dx::Vector3& velocityMPerS) {
    return listener ? listener->setVelocity(toAudio(velocityMPerS)) : DSERR_UNINITIALIZED;
}

}  // namespace sound
