// The end of the match: the placing and its sound, the pilot's record updated, the gain
// shown, and the record uploaded to the service while the screen waits for Escape.

#include <array>

#include "app/startup_data.h"
#include "engine/sound/sound_calls.h"
#include "game/match_scoring.h"
#include "game/match_screen.h"
#include "game/stats_upload.h"
#include "platform/base/log.h"

namespace game {

namespace {

constexpr const char* kLog = "match";
constexpr const char* kSaving = "Saving player statistics...";
constexpr const char* kSaved = "Saving player statistics...complete.\nPress ESCAPE to exit.";
// Starts with a line break because it is appended to a reason: "no service address" becomes that
// text with the Escape hint on a second line.
constexpr const char* kPressEscape = "\nPress ESCAPE to exit.";

}  // namespace

// Ranks the own slot among the occupied slots only. With three players the span covers scores 0 to
// 2, so the zeros left in the other three places never enter the ranking. The game:: prefix is
// needed, since the member of the same name hides the free function.
int MatchScreen::placingOf() const {
    std::array<std::int32_t, kMatchSlots> scores{};
    for (int slot = 0; slot < playerCount; ++slot) scores[static_cast<std::size_t>(slot)] = players[static_cast<std::size_t>(slot)].score;
    return game::placingOf(std::span<const std::int32_t>(scores.data(), static_cast<std::size_t>(playerCount)), ownSlot);
}

std::string MatchScreen::placingText() const { return game::placingText(placingOf()); }

// Sets the medal in the global record, not in statsCopy, which endMatch compares against that
// record. An index outside the aircraft list or an aircraft without a medal (negative index)
// changes nothing, and marking the same medal twice leaves it at 1.
void MatchScreen::markAircraftMedal(std::int32_t aircraftIndex) {
    const std::vector<std::string>& names = app::startupData().aircraftNames;
    if (aircraftIndex < 0 || static_cast<std::size_t>(aircraftIndex) >= names.size()) return;
    const int medal = aircraftMedalIndex(names[static_cast<std::size_t>(aircraftIndex)]);
    if (medal >= 0) globalPilotStats().medals[static_cast<std::size_t>(medal)] = 1;
}

// Runs its body once; a second pass would apply the same result to the pilot's record again. The
// order matters: the result goes into the global record first, then the gain is worked out from
// it, then the upload sends it.
void MatchScreen::endMatch() {
    if (endOfMatchDone) return;
    ++endOfMatchRuns;
    const sound::SoundContext& sounds = soundContext();
    sound::playSoundLooped(sounds, hudSound(HudSound::EndScene));
    if (MusicPlaylist* music = hud->playlist(); music != nullptr) music->stopAll();

    const int placing = placingOf();
    qxlog::write(qxlog::Level::Info, kLog, "the match is over: placed %d of %d", placing, playerCount);
    const std::string placingWords = game::placingText(placing);
    if (gui::TextLabel* label = hud->elements().placing.get(); label != nullptr) label->setText(placingWords.c_str());

    // A reference, so applyMatchResult changes the very record that startUpload reads afterwards.
    PilotStats& stats = globalPilotStats();
    const MatchResult result{placing, playerCount, ownShots, ownKills, ownShotDown, shotSpoonHolder};
    switch (applyMatchResult(stats, result)) {
        case PlacingResult::Win: sound::playSound(sounds, hudSound(HudSound::Win)); break;
        case PlacingResult::LastPlace: sound::playSound(sounds, hudSound(HudSound::Spoon)); break;
        case PlacingResult::Average: sound::playSound(sounds, hudSound(HudSound::Average)); break;
    }
    const std::string gain = gainText(statsCopy, stats);
    if (gui::TextLabel* label = hud->elements().gain.get(); label != nullptr) label->setText(gain.c_str());
    startUpload();
    endOfMatchDone = true;
}

// Ends in one of two ways: a request is running and showUploadStatus finishes the job, or the
// reason is shown and mayLeave is set at once.
void MatchScreen::startUpload() {
    gui::TextLabel* status = hud->elements().uploadStatus.get();
    const auto refuse = [&](const char* why) {
        qxlog::write(qxlog::Level::Warning, kLog, "the statistics are not uploaded: %s", why);
        const std::string text = std::string(why) + kPressEscape;
        if (status != nullptr) status->setText(text.c_str());
        mayLeave = true;
    };
    if (services.serviceHost.empty()) {
        refuse("no service address");
        return;
    }
    // The path carries the password: it is never logged.
    const std::optional<std::string> path = uploadStatsUrl(globalPilotStats());
    if (!path) {
        refuse("the record cannot be sent");
        return;
    }
    auto request = std::make_unique<net::WebRequest>();
    if (!request->setRequestTarget(services.serviceHost, *path)) {
        refuse("the request cannot be made");
        return;
    }
    request->setRequestPort(services.servicePort);
    request->setRequestTimeout(kUploadTimeoutMs);
    if (!request->startThread()) {
        refuse("the request did not start");
        return;
    }
    // Handed over only once the thread has started, so a set uploadRequest always means there is a
    // thread to poll and join. After a refusal it stays null, and showUploadStatus leaves the
    // reason on screen.
    uploadRequest = std::move(request);
}

// Meant to be called repeatedly: it returns at once while the thread runs, and the call that finds
// it ended does the closing work and clears the request, so later calls do nothing.
void MatchScreen::showUploadStatus() {
    if (!uploadRequest) return;
    gui::TextLabel* status = hud->elements().uploadStatus.get();
    if (uploadRequest->isThreadRunning()) {
        if (status != nullptr) status->setText(kSaving);
        return;
    }
    std::string text;
    if (!uploadRequest->requestFailed()) {
        uploadReply = uploadRequest->requestResponseText().substr(0, kUploadReplyBytes);
        text = kSaved;
        qxlog::write(qxlog::Level::Info, kLog, "the statistics are uploaded");
    } else {
        const std::string why = uploadRequest->requestStatusText();
        text = why + kPressEscape;
        qxlog::write(qxlog::Level::Warning, kLog, "the statistics are not uploaded: %s", why.c_str());
    }
    // The thread has already ended here, so the join does not wait for the transfer. The reply and
    // status text were taken before the request is destroyed.
    uploadRequest->joinThread();
    uploadRequest.reset();
    if (status != nullptr) status->setText(text.c_str());
    mayLeave = true;
}

}  // namespace game
