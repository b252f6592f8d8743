/*
 * Opens an OpenAL device and context, either on the system output or as a loopback that renders on
 * request, and creates buffers and a listener on top of them. open builds everything in a local
 * AlContext and publishes it only when complete, so a non-null context member is what marks the
 * device as open. Buffers share ownership of that context, while the listener only refers to it.
 */
#include "platform/audio/openal_audio_device.h"

#include <vector>

#include "platform/audio/openal_context.h"

namespace audio {

using openal_detail::AlContext;
using openal_detail::OpenAlBuffer;
using openal_detail::OpenAlListener;

namespace openal_detail {

// Also cleans up after an open that failed halfway, so either handle may be null. The order
// matters: a context must not be current when destroyed, and a device can be closed only once its
// contexts are gone.
AlContext::~AlContext() {
    if (context != nullptr) {
        if (alcGetCurrentContext() == context) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(context);
    }
    if (device != nullptr) {
        alcCloseDevice(device);
    }
}

// AL calls act on whichever context is current, so this switches when another one is; the
// comparison skips a needless switch.
void AlContext::makeCurrent() const {
    if (context != nullptr && alcGetCurrentContext() != context) {
        alcMakeContextCurrent(context);
    }
}

}  // namespace openal_detail

namespace {

// A system with many aircraft, level sounds and songs needs more sources than
// OpenAL Soft's default.
constexpr ALCint kMonoSources = 1024;
constexpr ALCint kStereoSources = 64;

// Builds the key and value pairs that both context creation and a device reset take. Using one
// list for both means a rate change keeps the source counts, loopback format and HRTF setting.
std::vector<ALCint> contextAttributes(ALCdevice* device, bool loopback, std::uint32_t rateHz) {
    std::vector<ALCint> attrs = {ALC_FREQUENCY, static_cast<ALCint>(rateHz), ALC_MONO_SOURCES, kMonoSources,
                                 ALC_STEREO_SOURCES, kStereoSources};
    if (loopback) {
        attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
        // Tests read levels from the mix, so nothing may reshape them.
        if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE) {
            attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
        }
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE) {
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    }
    // OpenAL reads pairs until it meets a zero key, so this must stay last.
    attrs.push_back(0);
    return attrs;
}

// Both queries pass a null device because they run before any device exists. Null comes back when
// the extension or its entry point is absent, which open reports as DSERR_NODRIVER.
ALCdevice* openLoopbackDevice() {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        return nullptr;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
}

}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(Output output) : output(output) {}

// Members are destroyed in reverse order of declaration, so the listener goes before the device's
// share of the context it refers to.
OpenAlAudioDevice::~OpenAlAudioDevice() = default;

bool OpenAlAudioDevice::isOpen() const { return context != nullptr; }

Listener* OpenAlAudioDevice::listener() { return listener_.get(); }

// Asks the device for its actual rate, which may differ from the one requested; 0 means not open.
std::uint32_t OpenAlAudioDevice::mixingRateHz() const {
    if (!context) {
        return 0;
    }
    ALCint rate = 0;
    alcGetIntegerv(context->device, ALC_FREQUENCY, 1, &rate);
    return rate > 0 ? static_cast<std::uint32_t>(rate) : 0u;
}

Status OpenAlAudioDevice::open() {
    if (context) {
        return S_OK;
    }
    // Each early return below drops this local, whose destructor releases whatever was acquired so
    // far, and the device stays closed.
    auto fresh = std::make_shared<AlContext>();
    fresh->loopback = output == Output::Loopback;
    fresh->device = fresh->loopback ? openLoopbackDevice() : alcOpenDevice(nullptr);
    if (fresh->device == nullptr) {
        return DSERR_NODRIVER;
    }
    if (fresh->loopback) {
        // Fetched and checked once here, which is why render can call it without a null test.
        fresh->renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(fresh->device, "alcRenderSamplesSOFT"));
        if (fresh->renderSamples == nullptr) {
            return DSERR_NODRIVER;
        }
    }
    const auto attrs = contextAttributes(fresh->device, fresh->loopback, primaryFormat().samplesPerSec);
    fresh->context = alcCreateContext(fresh->device, attrs.data());
    if (fresh->context == nullptr) {
        return DSERR_NODRIVER;
    }
    // The distance model and the AL extension query apply to the current context, so this has to
    // come first.
    fresh->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    fresh->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    // The listener needs a reference to the context, so it is made after the handover; fresh is
    // empty from here on.
    context = std::move(fresh);
    listener_ = std::make_unique<OpenAlListener>(*context);
    return S_OK;
}

Status OpenAlAudioDevice::setPrimaryFormat(const WaveFormat& format) {
    if (!context) {
        return DSERR_UNINITIALIZED;
    }
    if (const Status s = checkPrimaryFormat(format); failed(s)) {
        return s;
    }
    // A reset is skipped when the rate already matches. The HRTF extension is tested because it is
    // the one that supplies alcResetDeviceSOFT.
    if (format.samplesPerSec == mixingRateHz() ||
        alcIsExtensionPresent(context->device, "ALC_SOFT_HRTF") != ALC_TRUE) {
        return S_OK;
    }
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(context->device, "alcResetDeviceSOFT"));
    const auto attrs = contextAttributes(context->device, context->loopback, format.samplesPerSec);
    if (reset != nullptr) {
        (void)reset(context->device, attrs.data());
    }
    return S_OK;
}

Status OpenAlAudioDevice::render(std::span<float> interleavedStereo) {
    if (!context || !context->loopback) {
        return DSERR_UNINITIALIZED;
    }
    context->makeCurrent();
    // The call counts stereo frames, not floats: 1024 floats make 512 frames. An odd last float is
    // left unwritten.
    context->renderSamples(context->device, interleavedStereo.data(),
                           static_cast<ALCsizei>(interleavedStereo.size() / 2));
    return S_OK;
}

// A buffer whose init fails is destroyed here, and its destructor returns any source it obtained.
Status OpenAlAudioDevice::newBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) {
    auto buffer = std::make_unique<OpenAlBuffer>(desc, context);
    if (const Status s = buffer->init(); failed(s)) {
        return s;
    }
    out = std::move(buffer);
    return S_OK;
}

}  // namespace audio
