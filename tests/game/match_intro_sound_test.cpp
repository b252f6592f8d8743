// The intro's alarm and air horn over a whole intro of 20 ms frames. The null audio device
// plays nothing, so the test plays for it: after each frame it moves every playing sound's
// position on by the frame's time, wraps a looped one and ends a one-shot at its end, as a
// device would. A sound started again then shows as a new start or as a jump back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/null_audio_device.h"
#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;

constexpr std::uint32_t kFrameMs = 20;

// One sound as a device plays it, and the match clocks at which it started and stopped.
class PlayedSound {
public:
    explicit PlayedSound(sound::Sound& sound) : buffer(*sound.audioBuffer()) {}

    void afterFrame(std::int32_t clockMs) {
        const bool playing = buffer.isPlaying();
        const std::uint32_t position = buffer.currentPosition();
        if (playing && (!wasPlaying || position < lastPosition)) starts.push_back(clockMs);
        if (!playing && wasPlaying) stops.push_back(clockMs);
        wasPlaying = playing;
        lastPosition = position;
        if (!playing) return;
        const audio::WaveFormat& f = buffer.format();
        std::uint32_t next = position + f.avgBytesPerSec * kFrameMs / 1000 / f.blockAlign * f.blockAlign;
        if (next >= buffer.sizeBytes()) {
            if ((buffer.status() & audio::kStatusLooping) == 0) {
                dynamic_cast<audio::NullAudioBuffer&>(buffer).finishPlayback();
                stops.push_back(clockMs);
                wasPlaying = false;
                lastPosition = 0;
                return;
            }
            next -= buffer.sizeBytes();
        }
        ASSERT_EQ(buffer.setCurrentPosition(next), S_OK);
        lastPosition = next;
    }

    audio::AudioBuffer& buffer;
    std::vector<std::int32_t> starts;
    std::vector<std::int32_t> stops;

private:
    bool wasPlaying = false;
    std::uint32_t lastPosition = 0;
};

TEST_F(MatchRig, TheAlarmSoundsFromTwoToSevenSecondsAndTheHornOnceAfterIt) {
    loadedMatch();
    sound::Sound* alarmSound = match->display().sound(game::HudSound::Alarm);
    sound::Sound* hornSound = match->display().sound(game::HudSound::AirHorn);
    ASSERT_NE(alarmSound, nullptr);
    ASSERT_NE(hornSound, nullptr);
    ASSERT_NE(alarmSound->audioBuffer(), nullptr);
    ASSERT_NE(hornSound->audioBuffer(), nullptr);
    PlayedSound alarm(*alarmSound);
    PlayedSound horn(*hornSound);
    const audio::WaveFormat& f = horn.buffer.format();
    const std::uint32_t hornMs = horn.buffer.sizeBytes() * 1000 / f.avgBytesPerSec;
    // A horn shorter than its window would be started again while the window lasts.
    ASSERT_GT(hornMs, 500u) << "the data folder's air horn";

    while (match->matchClockMs < match->introEndMs + 2000) {
        matchFrame(kFrameMs);
        alarm.afterFrame(match->matchClockMs);
        horn.afterFrame(match->matchClockMs);
    }
    EXPECT_EQ(alarm.starts, (std::vector<std::int32_t>{2020})) << "looped from the first frame past 2000 ms";
    EXPECT_EQ(alarm.stops, (std::vector<std::int32_t>{7020})) << "stopped past 7000 ms and never again started";
    ASSERT_EQ(horn.starts, (std::vector<std::int32_t>{7020})) << "the horn once, never started again";
    ASSERT_EQ(horn.stops.size(), 1u);
    EXPECT_GE(horn.stops[0], 7020 + static_cast<std::int32_t>(hornMs) - static_cast<std::int32_t>(kFrameMs))
        << "played to its end";
}

}  // namespace
