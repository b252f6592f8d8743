/*
 * Gates buffer creation for the backends: createBuffer needs an open device, then a description
 * that passes checkBufferDesc, and only then calls newBuffer. The result lands in a local first,
 * so a failure leaves the caller's pointer untouched.
 */
#include "platform/audio/audio_device.h"

namespace audio {

Status checkBufferDesc(const BufferDesc& desc) {
    if ((desc.flags & kPrimaryBuffer) != 0) {
        return DSERR_INVALIDPARAM;
    }
    if (const Status s = checkWaveFormat(desc.format); failed(s)) {
        return s;
    }
    if ((desc.flags & kCtrl3D) != 0 && desc.format.channels != 1) {
        return DSERR_BADFORMAT;
    }
    // The format check has already ruled out a zero blockAlign. With 4-byte frames, 3 bytes fail
    // and 6 pass: the size need not be a multiple.
    if (desc.bufferBytes < desc.format.blockAlign || desc.bufferBytes > kMaxBufferBytes) {
        return DSERR_INVALIDPARAM;
    }
    return S_OK;
}

Status AudioDevice::createBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) {
    if (!isOpen()) {
        return DSERR_UNINITIALIZED;
    }
    if (const Status s = checkBufferDesc(desc); failed(s)) {
        return s;
    }
    std::unique_ptr<AudioBuffer> buffer;
    if (const Status s = newBuffer(desc, buffer); failed(s)) {
        return s;
    }
    out = std::move(buffer);
    return S_OK;
}

}  // namespace audio
