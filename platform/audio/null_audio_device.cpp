/*
 * Implements playback as plain bookkeeping: starting, pausing and seeking only change a flag and a
 * frame number, and no clock advances them. Uploads copy the samples so they can be inspected
 * later.
 */
#include "platform/audio/null_audio_device.h"

namespace audio {

void NullAudioBuffer::finishPlayback() {
    running = false;
    frame = 0;
}

Status NullAudioBuffer::uploadSamples() {
    const auto bytes = data();
    uploadedSamples.assign(bytes.begin(), bytes.end());
    return S_OK;
}

// The frame is left alone, so a start after a pause or seek keeps that position.
Status NullAudioBuffer::startPlayback(bool) {
    running = true;
    return S_OK;
}

Status NullAudioBuffer::pausePlayback() {
    running = false;
    return S_OK;
}

Status NullAudioBuffer::seekFrame(std::uint32_t newFrame) {
    frame = newFrame;
    return S_OK;
}

Status NullAudioBuffer::applyPan(ChannelGains gains) {
    channelGains_ = gains;
    return S_OK;
}

Status NullAudioDevice::open() {
    // A preset failure returns before opened is set, so listener() stays null and setPrimaryFormat
    // keeps answering DSERR_UNINITIALIZED.
    if (failed(openResult)) {
        return openResult;
    }
    opened = true;
    return S_OK;
}

Status NullAudioDevice::setPrimaryFormat(const WaveFormat& format) {
    if (!opened) {
        return DSERR_UNINITIALIZED;
    }
    if (const Status s = checkPrimaryFormat(format); failed(s)) {
        return s;
    }
    mix = format;
    return S_OK;
}

Status NullAudioDevice::newBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) {
    out = std::make_unique<NullAudioBuffer>(desc);
    return S_OK;
}

}  // namespace audio
