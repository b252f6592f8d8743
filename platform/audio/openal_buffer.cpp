/*
 * Plays each buffer through one OpenAL source with one AL buffer attached, and forwards listener
 * changes to OpenAL. Flat sounds are expanded to 16-bit stereo with the pan already multiplied
 * into the samples, so a pan change means a new upload; 3-D sounds are uploaded as they are and
 * placed by OpenAL. Each upload fills a fresh AL buffer and attach swaps it in. The shared
 * AlContext carries the rolloff and the list of 3-D buffers that links the listener to them.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/openal_context.h"

namespace audio::openal_detail {

namespace {

// DirectSound's 3-D defaults: full level within 1 m, attenuation without a far limit.
constexpr ALfloat kReferenceDistanceM = 1.0f;
constexpr ALfloat kMaxDistanceM = 1.0e9f;

// Eight-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
// 32512. Sixteen-bit samples are little-endian: bytes 0x34, 0x12 give 0x1234.
std::int16_t sampleAt(std::span<const std::uint8_t> bytes, std::size_t index, int bits) {
    if (bits == 8) {
        return static_cast<std::int16_t>((static_cast<int>(bytes[index]) - 128) * 256);
    }
    const auto low = static_cast<unsigned>(bytes[2 * index]);
    const auto high = static_cast<unsigned>(bytes[2 * index + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::int16_t scaled(std::int16_t sample, float gain) {
    if (gain == 1.0f) {
        return sample;
    }
    const float value = std::round(static_cast<float>(sample) * gain);
    // Converting a float outside the 16-bit range would be undefined, so the clamp must precede
    // the cast.
    return static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

// Flat buffers play as 16-bit stereo so that each channel carries its own pan gain.
std::vector<std::int16_t> stereoWithPan(std::span<const std::uint8_t> bytes, const WaveFormat& format,
                                        std::uint32_t frames, ChannelGains gains) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    const int channels = format.channels;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int16_t left = sampleAt(bytes, f * channels, format.bitsPerSample);
        // Mono feeds the same sample to both sides, and only the gains tell them apart.
        const std::int16_t right = channels == 2 ? sampleAt(bytes, f * channels + 1, format.bitsPerSample) : left;
        out[2 * f] = scaled(left, gains.left);
        out[2 * f + 1] = scaled(right, gains.right);
    }
    return out;
}

}  // namespace

OpenAlBuffer::OpenAlBuffer(const BufferDesc& desc, std::shared_ptr<AlContext> context)
    : AudioBuffer(desc), ctx(std::move(context)) {}

// The context is still alive here because the shared pointer is released after this body.
OpenAlBuffer::~OpenAlBuffer() {
    ctx->makeCurrent();
    // The list holds raw pointers, so an entry left behind would have the next rolloff change call
    // a destroyed buffer. For flat buffers nothing matches.
    std::erase(ctx->spatialBuffers, this);
    if (source != 0) {
        alSourceStop(source);
        // OpenAL refuses to delete a buffer that a source still uses, so it is detached and the
        // source deleted first.
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    if (alBuffer != 0) {
        alDeleteBuffers(1, &alBuffer);
    }
}

Status OpenAlBuffer::init() {
    ctx->makeCurrent();
    // Clears any older error, so the check below speaks only for alGenSources.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // Zero tells the destructor there is no source to delete.
        source = 0;
        return E_OUTOFMEMORY;
    }
    if (is3D()) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistanceM);
        alSourcef(source, AL_MAX_DISTANCE, kMaxDistanceM);
        // OpenAL keeps rolloff per source, so a new one starts from the listener's current value.
        alSourcef(source, AL_ROLLOFF_FACTOR, ctx->rolloff);
        ctx->spatialBuffers.push_back(this);
    } else {
        // Relative to the listener at zero distance and without rolloff, a flat sound keeps its
        // level wherever the listener moves.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (ctx->directChannels) {
            alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        }
    }
    return uploadSamples();
}

// With the 1 m reference distance, a source 3 m away plays at 1 / (1 + 2) at rolloff 1, and at
// full level at rolloff 0.
void OpenAlBuffer::setRolloff(float rolloff) {
    ctx->makeCurrent();
    alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
}

// The new AL buffer is filled before the source is touched, so a failure leaves the old sound
// attached and playing.
Status OpenAlBuffer::uploadSamples() {
    ctx->makeCurrent();
    alGetError();
    ALuint fresh = 0;
    alGenBuffers(1, &fresh);
    if (alGetError() != AL_NO_ERROR) {
        return E_OUTOFMEMORY;
    }
    const WaveFormat& wf = format();
    const auto rate = static_cast<ALsizei>(wf.samplesPerSec);
    // Limits the upload to whole frames, since OpenAL rejects a size that ends inside one.
    const std::span<const std::uint8_t> bytes = data().first(static_cast<std::size_t>(frameCount()) * wf.blockAlign);
    // OpenAL positions only mono sounds, and creation admits only mono 3-D buffers, so a mono
    // format always fits here.
    if (is3D()) {
        const ALenum alFormat = wf.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
        alBufferData(fresh, alFormat, bytes.data(), static_cast<ALsizei>(bytes.size()), rate);
    } else {
        const auto stereo = stereoWithPan(bytes, wf, frameCount(), panGains);
        // OpenAL copies the data during the call, so the temporary samples may go afterwards.
        alBufferData(fresh, AL_FORMAT_STEREO16, stereo.data(),
                     static_cast<ALsizei>(stereo.size() * sizeof(std::int16_t)), rate);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &fresh);
        return E_OUTOFMEMORY;
    }
    attach(fresh);
    return S_OK;
}

// OpenAL lets a source change its buffer only while it is not running; the play
// position and state are carried across so an unlock or a pan change mid-play
// goes on where it was.
void OpenAlBuffer::attach(ALuint newBuffer) {
    // State and position must be read before the stop, after which playFrame would answer 0.
    const ALint state = sourceState();
    const std::uint32_t frame = playFrame();
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourceStop(source);
    }
    alSourceRewind(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(newBuffer));
    // The source now points at the new buffer, so the old one is free to be deleted.
    if (alBuffer != 0) {
        alDeleteBuffers(1, &alBuffer);
    }
    alBuffer = newBuffer;
    // The rewound source is in the initial state, where playFrame answers from pendingFrame. A
    // sound paused at frame 500 thus still reports 500, and the offset set next makes its next
    // start begin there.
    pendingFrame = frame;
    alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    if (state == AL_PLAYING) {
        alSourcePlay(source);
    }
}

ALint OpenAlBuffer::sourceState() const {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

Status OpenAlBuffer::startPlayback(bool looping) {
    ctx->makeCurrent();
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // Resumes a paused source where it paused, but restarts one that is already playing.
    alSourcePlay(source);
    return S_OK;
}

void OpenAlBuffer::setLooping(bool looping) {
    ctx->makeCurrent();
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

Status OpenAlBuffer::pausePlayback() {
    ctx->makeCurrent();
    if (sourceState() == AL_PLAYING) {
        // Pausing instead of stopping keeps the offset for playFrame and the next start.
        alSourcePause(source);
    }
    return S_OK;
}

bool OpenAlBuffer::playbackRunning() const {
    ctx->makeCurrent();
    return sourceState() == AL_PLAYING;
}

Status OpenAlBuffer::seekFrame(std::uint32_t frame) {
    ctx->makeCurrent();
    const ALint state = sourceState();
    // Rewinding turns a finished source back into an initial one; otherwise playFrame would keep
    // reporting 0 rather than the new position.
    if (state == AL_STOPPED) {
        alSourceRewind(source);
    }
    // A playing or paused source reports its own offset, so only the other states need the frame
    // remembered.
    if (state != AL_PLAYING && state != AL_PAUSED) {
        pendingFrame = frame;
    }
    alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    return S_OK;
}

// The answer depends on the state: the remembered frame before a start, 0 once stopped, and
// OpenAL's live offset while playing or paused.
std::uint32_t OpenAlBuffer::playFrame() const {
    ctx->makeCurrent();
    const ALint state = sourceState();
    if (state == AL_INITIAL) {
        return pendingFrame;
    }
    if (state == AL_STOPPED) {
        return 0;
    }
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    return offset > 0 ? static_cast<std::uint32_t>(offset) : 0u;
}

void OpenAlBuffer::applyGain(float gain) {
    ctx->makeCurrent();
    alSourcef(source, AL_GAIN, gain);
}

Status OpenAlBuffer::applyPan(ChannelGains gains) {
    const ChannelGains previous = panGains;
    // uploadSamples reads panGains, so it is set first and put back on failure; later uploads then
    // match the pan still being heard.
    panGains = gains;
    const Status s = uploadSamples();
    if (failed(s)) {
        panGains = previous;
    }
    return s;
}

void OpenAlBuffer::applyPitch(float pitch) {
    ctx->makeCurrent();
    alSourcef(source, AL_PITCH, pitch);
}

void OpenAlBuffer::applyPosition(const Vec3& positionM) {
    ctx->makeCurrent();
    ALfloat v[3];
    alVector(positionM, v);
    alSourcefv(source, AL_POSITION, v);
}

void OpenAlBuffer::applyVelocity(const Vec3& velocityMPerS) {
    ctx->makeCurrent();
    ALfloat v[3];
    alVector(velocityMPerS, v);
    alSourcefv(source, AL_VELOCITY, v);
}

void OpenAlListener::applyPosition(const Vec3& positionM) {
    ctx.makeCurrent();
    ALfloat v[3];
    alVector(positionM, v);
    alListenerfv(AL_POSITION, v);
}

void OpenAlListener::applyVelocity(const Vec3& velocityMPerS) {
    ctx.makeCurrent();
    ALfloat v[3];
    alVector(velocityMPerS, v);
    alListenerfv(AL_VELOCITY, v);
}

void OpenAlListener::applyOrientation(const Vec3& front, const Vec3& top) {
    ctx.makeCurrent();
    // OpenAL takes both directions in one array, front first. The default front (0, 0, 1) becomes
    // (0, 0, -1).
    ALfloat v[6];
    alVector(front, v);
    alVector(top, v + 3);
    alListenerfv(AL_ORIENTATION, v);
}

void OpenAlListener::applyRolloffFactor(float rolloff) {
    // Stored for 3-D buffers created later, which read it in init; the loop updates those that
    // exist. setRolloff makes the context current itself.
    ctx.rolloff = rolloff;
    for (OpenAlBuffer* buffer : ctx.spatialBuffers) {
        buffer->setRolloff(rolloff);
    }
}

}  // namespace audio::openal_detail
