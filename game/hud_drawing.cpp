// The drawing operations of the head-up display, each a fixed set of quads and texts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "game/head_up_display.h"
#include "game/action_bindings.h"
#include "game/pilot_stats.h"

namespace game {

namespace {

// Draws the in-match display as textured quads and text, laid out in fractions of the back buffer.
// drawHud sets the sequence, and the parts fetch the match state from the view again for
// themselves. Elements are reused for several players or pictures, so each is given its texture,
// size and place just before it is drawn. Order carries meaning: the score table picks the crown
// and spoon that the name tags show a frame later, and the hint line decides whether the map step
// may write its range warning. Some steps also write back to the match through the view.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kDim = 0x77FFFFFF;
// The top byte is opacity: 0x77 is 119 of 255, about 47 %, and kDark's 0xAA is 170, about 67 %.
constexpr std::uint32_t kDark = 0xAAFFFFFF;
constexpr std::uint32_t kTagShadow = 0xFF333333;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Marker quads are sized for a 4:3 screen: 0.06 x 0.08 is square there.
constexpr float kMarkerWidth = 0.06f;
constexpr float kMarkerHeight = 0.08f;
// Serves as both x and y of the map's centre; the position arrow is offset from the same number,
// so the two move together.
constexpr float kMapCentre = 0.9f;
constexpr float kArrowSide = 0.016f;

// The clamp comes before the shift because higher bits would be lost: 300 would otherwise wrap to
// an alpha of 44 instead of staying fully opaque.
std::uint32_t alphaByte(int alpha) { return static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24; }

std::uint32_t fadedColour(const HudMatchState& s) { return alphaByte(s.hudFade) | 0xFFFFFF; }

// Row 3 holds the translation, as these matrices transform row vectors.
d3dx::Vector3 positionOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// Transforms the local +z axis as a direction, so the translation has no part in the result.
d3dx::Vector3 forwardOf(const d3dx::Matrix& m) { return d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, m); }

// Also serves as a loop condition, so it must stay true from slot 0 without a gap; the cap at
// kHudSlots keeps the slot valid for the fixed arrays even when the match reports more players.
bool inSlots(int slot, const HudMatchState& s) { return slot >= 0 && slot < std::min(s.playerCount, kHudSlots); }

}  // namespace

// Accepts a null element and drops the draw status, so one failed or absent element does not stop
// the rest of the frame.
void HeadUpDisplay::draw(gui::ScreenElement* element, std::uint32_t colour) const {
    if (element != nullptr) (void)element->draw(context.renderer, colour);
}

// Reads the element's current size, so any setSize has to come before this call.
void HeadUpDisplay::centre(gui::ScreenElement& element, float x, float y) const {
    element.setPosition(x - element.width() / 2.0f, y - element.height() / 2.0f);
}

// The hint line and the range warning share this one label, which is why the callers coordinate
// through `hint`: a second call in the same frame would draw its text over the first.
void HeadUpDisplay::showWarning(const char* text) {
    if (!parts.warningLine) return;
    parts.warningLine->setText(text);
    draw(parts.warningLine.get(), kWhite);
}

void HeadUpDisplay::drawHud() {
    if (!parts.dashboard) return;
    const HudMatchState state = view.matchState();
    // The markers and name tags come first, so they lie beneath the dashboard and, once the game
    // is over, beneath the veil.
    drawAimMarkers();
    drawNameTags();
    // The score table is not reached from here, so crown and spoon keep the holders of the last
    // running frame, and the name tags go on showing them.
    if (state.gameOver) {
        draw(parts.veil.get(), kDim);
        for (gui::TextLabel* l : {parts.placingHeading.get(), parts.placing.get(), parts.gain.get(),
                                  parts.uploadStatus.get()}) {
            draw(l, kWhite);
        }
        return;
    }
    draw(parts.dashboard.get(), fadedColour(state));
    drawChatLines();
    drawScoreTable();
    drawRadar();
    drawGaugeNeedles();
    drawWarningLights();
    drawIntroTags();
    // Has to precede the map step, which reads the `hint` flag set here.
    drawHintLine();
    drawMapAndRangeWarning();
    parts.clock->setTextColours(fadedColour(state), alphaByte(state.hudFade));
    draw(parts.clock.get(), fadedColour(state));
    if (state.lowFrameRate) {
        draw(parts.lowFrameRateBox.get(), kDim);
        draw(parts.lowFrameRate.get(), kWhite);
    }
    drawViewName();
    if (state.chatEntryOpen) {
        draw(parts.chatBackground.get(), kDim);
        draw(parts.chatPrompt.get(), kWhite);
        draw(parts.chatEntry.get(), kWhite);
    }
    // Drawn last so that the darker veil covers everything else, the open chat entry included.
    if (state.quitPromptShown) {
        draw(parts.veil.get(), kDark);
        draw(parts.quitPrompt.get(), kWhite);
    }
}

// Takes the mark's size as it stands and makes the glow 4 % larger, so a rim shows around the mark
// that is drawn over it. The sine is mapped from -1..1 to an alpha of 0..255: phase 0 gives 127,
// 90 degrees gives 255 and 270 degrees gives 0.
void HeadUpDisplay::drawPulsingMark(gui::ScreenElement& mark, gui::ScreenElement& glow, float x, float y,
                                    float depth) {
    const float s = std::sin(glowPhase * kDegToRad);
    glow.setSize(mark.width() * 1.04f, mark.height() * 1.04f);
    centre(glow, x, y);
    glow.setDepth(depth);
    const auto alpha = static_cast<int>(std::clamp((s + 1.0f) * 0.5f * 255.0f, 0.0f, 255.0f));
    draw(&glow, alphaByte(alpha) | 0xFFFFFF);
    centre(mark, x, y);
    mark.setDepth(depth);
    draw(&mark, kWhite);
}

void HeadUpDisplay::drawAimMarkers() {
    if (!parts.gunSight) return;
    const HudMatchState state = view.matchState();
    HudCraft own;
    // Nothing is aimed during the intro; the markers begin on the very clock value at which the
    // intro tags have faded to zero.
    if (state.matchClockMs < state.introEndMs || !view.craft(state.ownSlot, own)) return;
    if (own.mountedCount >= 1) {
        const int target = view.missileTargetSlot(state.ownSlot);
        // Rejects a slot outside the players, so a negative answer from the view means that no
        // marker is drawn.
        if (inSlots(target, state)) {
            const ScreenPoint p = projectCraft(target);
            if (p.depth > 0.0f) {
                gui::ScreenElement& marker = *parts.missileTarget;
                marker.setSize(kMarkerWidth, kMarkerHeight);
                centre(marker, p.x, p.y);
                marker.setDepth(p.depth);
                draw(&marker, kWhite);
            }
        }
    }
    // The sight marks a point 50 units ahead of the aircraft along its own nose, not along the
    // camera, so it wanders over the screen when the two directions differ.
    const ScreenPoint aim = projectPoint(positionOf(own.rootWorld) + forwardOf(own.rootWorld) * 50.0f);
    // A depth above 1 lies beyond the far plane; zero or less means the point has no place on the
    // screen.
    if (aim.depth > 0.0f && aim.depth <= 1.0f) {
        gui::ScreenElement& sight = *parts.gunSight;
        sight.setSize(kMarkerWidth, kMarkerHeight);
        centre(sight, aim.x, aim.y);
        sight.setDepth(aim.depth);
        draw(&sight, kWhite);
    }
}

// One label serves every player, so it is filled and drawn within the same pass of the loop. The
// crown and spoon come from the previous frame's score table; before the first table both are -1
// and match no slot.
void HeadUpDisplay::drawNameTags() {
    if (!parts.nameTag) return;
    const HudMatchState state = view.matchState();
    for (int slot = 0; inSlots(slot, state); ++slot) {
        const ScreenPoint p = projectCraft(slot);
        // Written as a negated comparison so that a NaN depth is skipped too.
        if (!(p.depth > 0.0f)) continue;
        gui::TextLabel& tag = *parts.nameTag;
        const std::string name(view.playerName(slot));
        tag.setText(name.c_str());
        tag.setTextColours(view.playerColour(slot), kTagShadow);
        tag.setPosition(p.x - 0.05f, p.y - 0.082f);
        tag.setDepth(p.depth);
        draw(&tag, kWhite);
        if (slot == crown) drawPulsingMark(*parts.crownOverCraft, *parts.crownGlowOverCraft, p.x, p.y - 0.1f, p.depth);
        if (slot == spoon) drawPulsingMark(*parts.spoonOverCraft, *parts.spoonGlowOverCraft, p.x, p.y - 0.1f, p.depth);
    }
}

void HeadUpDisplay::drawChatLines() {
    for (int j = 0; j < chatCount; ++j) draw(parts.chatLines[static_cast<std::size_t>(j)].get(), kWhite);
}

// Does more than draw: it raises negative scores to zero in the match itself, chooses the crown
// and spoon holders and reports them to every player slot, which also clears the marks of a former
// holder.
void HeadUpDisplay::drawScoreTable() {
    const HudMatchState state = view.matchState();
    const int players = std::clamp(state.playerCount, 0, kHudSlots);
    std::array<std::int32_t, kHudSlots> scores{};
    for (int slot = 0; slot < players; ++slot) {
        scores[static_cast<std::size_t>(slot)] = view.playerScore(slot);
        if (scores[static_cast<std::size_t>(slot)] < 0) {
            scores[static_cast<std::size_t>(slot)] = 0;
            view.setPlayerScore(slot, 0);
        }
    }
    // Only the occupied slots are passed on; the zeros in the unused ones would otherwise compete
    // as real scores.
    const ScoreHolders holders = scoreHolders(std::span(scores).first(static_cast<std::size_t>(players)));
    crown = holders.crown;
    spoon = holders.spoon;
    for (int slot = 0; slot < players; ++slot) view.setCrownAndSpoon(slot, slot == crown, slot == spoon);
    for (int slot = 0; slot < players; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        // A slot without table elements loses its whole row, but its score has already counted
        // towards the holders.
        if (!parts.tableNames[i]) continue;
        draw(parts.tableNames[i].get(), kWhite);
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(scores[i]));
        parts.tableScores[i]->setText(text);
        draw(parts.tableScores[i].get(), kWhite);
        if (slot == crown || slot == spoon) {
            // A player alone holds both marks; the table shows the crown.
            const bool isCrown = slot == crown;
            // One mark and one glow element serve both prizes, so both textures are swapped
            // together before the pulse is drawn.
            parts.tableMark->setTexture(isCrown ? pictures.crown.get() : pictures.spoon.get());
            parts.tableMarkGlow->setTexture(isCrown ? pictures.crownGlow.get() : pictures.spoonGlow.get());
            drawPulsingMark(*parts.tableMark, *parts.tableMarkGlow, 0.73f, parts.tableNames[i]->y() + 0.014f, 1.0f);
        }
        draw(parts.tableAvatars[i].get(), kWhite);
    }
}

// Each offset from the own aircraft is flattened to the ground plane and turned by the local
// camera's view, so the blips revolve as the view turns. Points for which radarBlipCorner returns
// false are left out.
void HeadUpDisplay::drawRadar() {
    if (!parts.blip) return;
    const HudMatchState state = view.matchState();
    HudCraft own;
    if (!view.craft(state.ownSlot, own)) return;
    const d3dx::Vector3 origin = positionOf(own.rootWorld);
    const d3dx::Matrix camera = view.localCameraView();
    const std::uint32_t colour = fadedColour(state);
    gui::ScreenElement& blip = *parts.blip;
    // The map's arrow uses this same element at another size, so the blip size is set again each
    // frame.
    blip.setSize(kRadarBlipWidth, kRadarBlipHeight);
    auto drawBlip = [&](d3dx::Vector3 at) {
        const d3dx::Vector3 turned = d3dx::vec3TransformNormal({at.x - origin.x, 0.0f, at.z - origin.z}, camera);
        float x = 0.0f;
        float y = 0.0f;
        if (!radarBlipCorner(turned.x, turned.z, x, y)) return;
        blip.setPosition(x, y);
        draw(&blip, colour);
    };
    blip.setTexture(pictures.blipAir.get());
    for (int slot = 0; inSlots(slot, state); ++slot) {
        HudCraft other;
        if (slot != state.ownSlot && view.craft(slot, other)) drawBlip(positionOf(other.rootWorld));
    }
    blip.setTexture(pictures.blipGround.get());
    // Drops last frame's positions but keeps the vector's storage, which avoids a fresh allocation
    // per frame.
    missiles.clear();
    view.missilesInFlight(missiles);
    for (const d3dx::Vector3& m : missiles) drawBlip(m);
}

void HeadUpDisplay::drawGaugeNeedles() {
    if (!parts.engineGauge) return;
    const HudMatchState state = view.matchState();
    HudCraft own;
    if (!view.craft(state.ownSlot, own)) return;
    const std::uint32_t colour = fadedColour(state);
    parts.engineGauge->setDialValue(own.engineRpmPercent);
    // Takes the length of the whole velocity, climb and dive included; a length of 100 puts 224 on
    // the dial.
    parts.speedGauge->setDialValue(d3dx::vec3Length(own.linearVelocity) * 2.24f);
    parts.fuelGauge->setDialValue(own.tankFillPercent);
    parts.pitchGauge->setDialValue(pitchDegrees(own.rootWorld));
    parts.rollGauge->setDialValue(rollDegrees(own.rootWorld));
    for (gui::Dial* d : {parts.engineGauge.get(), parts.speedGauge.get(), parts.fuelGauge.get(),
                         parts.pitchGauge.get(), parts.rollGauge.get()}) {
        (void)d->drawDial(context.renderer, colour);
    }
}

void HeadUpDisplay::drawWarningLights() {
    if (!parts.fuelLight) return;
    const HudMatchState state = view.matchState();
    HudCraft own;
    if (!view.craft(state.ownSlot, own)) return;
    centre(*parts.fuelLight, 0.333f, 0.94f);
    centre(*parts.missileLight, 0.623f, 0.898f);
    centre(*parts.lockOnLight, 0.623f, 0.936f);
    gui::ScreenElement& gunBar = *parts.gunBar;
    gui::ScreenElement& missileBar = *parts.missileBar;
    // A full load is 0.25 of the screen wide, so 40 % gives 0.1. The clamp keeps a percentage
    // outside 0..100 from producing a negative or overlong bar.
    const float gunWidth = static_cast<float>(std::clamp(own.ammoPercent, 0, 100)) * 0.01f * 0.25f;
    const float missileWidth = static_cast<float>(std::clamp(own.mountedPercent, 0, 100)) * 0.01f * 0.25f;
    gunBar.setSize(gunWidth, gunBar.height());
    gunBar.setPosition(0.202f, 0.974f - gunBar.height() / 2.0f);
    missileBar.setSize(missileWidth, missileBar.height());
    // The right edge stays at 0.796 and the bar empties towards it: at 40 % it starts at 0.696.
    // The gun bar instead keeps its left edge at 0.202.
    missileBar.setPosition(0.796f - missileWidth, 0.976f - missileBar.height() / 2.0f);
    // The light is lit for the first half of its 800 ms period.
    if (own.tankFillPercent < 20.0f && fuelBlink < 400) {
        draw(parts.fuelLight.get(), kWhite);
        sound::playSound(context.sound, sound(HudSound::LowFuelWarning));
    }
    if (view.takeIncomingMissile(state.ownSlot)) {
        draw(parts.missileLight.get(), kWhite);
        sound::playSound(context.sound, sound(HudSound::MissileWarning));
    }
    if (view.takeLockOn(state.ownSlot)) {
        draw(parts.lockOnLight.get(), kWhite);
        sound::playSound(context.sound, sound(HudSound::LockOnWarning));
    }
    draw(&gunBar, kWhite);
    draw(&missileBar, kWhite);
}

// Shows avatar and rank over each aircraft until the intro ends, fading in over the first second
// and out over the last.
void HeadUpDisplay::drawIntroTags() {
    if (!parts.introAvatar) return;
    const HudMatchState state = view.matchState();
    const int clock = state.matchClockMs;
    const int end = state.introEndMs;
    if (clock > end) return;
    float f = 1.0f;
    if (clock < 1000) f = static_cast<float>(clock) * 0.001f;
    // Counts down over the final second: 250 ms before the end gives 1 - 0.75 = 0.25, an alpha of
    // 63. In an intro shorter than two seconds this value replaces the fade-in where they overlap.
    if (clock > end - 1000) f = 1.0f - static_cast<float>(clock - end + 1000) * 0.001f;
    const std::uint32_t a = alphaByte(static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f));
    for (int slot = 0; inSlots(slot, state); ++slot) {
        const ScreenPoint p = projectCraft(slot);
        if (!(p.depth > 0.0f)) continue;
        gui::ScreenElement& avatar = *parts.introAvatar;
        avatar.setTexture(avatars[static_cast<std::size_t>(slot)].texture());
        avatar.setSize(kMarkerWidth, kMarkerHeight);
        // 0.03 is half the marker width, which centres the picture; its lower edge falls at p.y -
        // 0.08, about where the name tag starts.
        avatar.setPosition(p.x - 0.03f, p.y - 0.16f);
        draw(&avatar, a | 0xFFFFFF);
        gui::TextLabel& rank = *parts.rankTag;
        const std::string name(rankName(view.playerRank(slot)));
        rank.setText(name.c_str());
        rank.setTextColours(a | 0xFFDD00, a | 0x332200);
        rank.setPosition(p.x - 0.05f, p.y - 0.06f);
        // The fade is already in the text colours, so the draw colour stays opaque white; fading
        // it as well could apply the alpha twice.
        draw(&rank, kWhite);
    }
}

void HeadUpDisplay::drawHintLine() {
    // Cleared before any early return, so a hint from an earlier frame cannot hold back the range
    // warning.
    hint = false;
    const HudMatchState state = view.matchState();
    HudCraft own;
    if (!view.craft(state.ownSlot, own)) return;
    const char* text = nullptr;
    // The first match wins: an empty cannon with its trigger held comes before an empty missile
    // rack, and both come before the restart prompt.
    if (view.actionHeld(kActionFireCannon) && own.ammoPercent <= 0) {
        text = "PICKUP AMMO";
    } else if (view.actionHeld(kActionFireMissile) && own.mountedPercent <= 0) {
        text = "PICKUP MISSILE";
    } else if (own.stopped) {
        text = "PRESS 'R' TO RESTART";
    }
    if (text == nullptr) return;
    showWarning(text);
    hint = true;
}

void HeadUpDisplay::drawMapAndRangeWarning() {
    if (!parts.map) return;
    const HudMatchState state = view.matchState();
    const std::uint32_t colour = fadedColour(state);
    gui::ScreenElement& map = *parts.map;
    centre(map, kMapCentre, kMapCentre);
    draw(&map, colour);
    HudCraft own;
    if (!view.craft(state.ownSlot, own)) return;
    float u = 0.0f;
    float v = 0.0f;
    const bool arrowPlaced = mapFraction(positionOf(own.rootWorld), view.groundExtent(), u, v);
    // Beyond the range the text is steady and the position arrow is left out; the blink counter
    // keeps its value.
    if (view.outOfRange(state.ownSlot)) {
        if (!hint) showWarning("OUT OF RANGE");
        return;
    }
    const float edge = view.edgeDistance(state.ownSlot);
    bool lit = true;
    if (edge < 50.0f) {
        const int period = rangeBlinkPeriodMs(edge);
        // Text and arrow blink together. With a period of 200 ms they are lit while the counter is
        // 0 to 199, then dark until a frame finds it above 400 and sets it back to 0. A hint
        // suppresses the text but not the arrow's blinking.
        lit = rangeBlink < period;
        if (lit && !hint) showWarning("FLYING OUT OF RANGE");
        // The counter advances here rather than in advanceHudTimers, so calling this twice in a
        // frame would double the blink rate. A negative frame time counts as zero.
        rangeBlink = rangeBlink > 2 * period ? 0 : rangeBlink + std::max(state.frameTimeMs, 0);
    } else {
        // Starting from zero makes the next approach to the edge begin with the warning lit.
        rangeBlink = 0;
    }
    if (lit && arrowPlaced) drawPositionArrow(own, u, v);
}

void HeadUpDisplay::drawPositionArrow(const HudCraft& own, float u, float v) {
    const HudMatchState state = view.matchState();
    gui::ScreenElement& map = *parts.map;
    d3dx::Vector3 ahead = forwardOf(own.rootWorld);
    // Flattened first, so that climbing or diving does not enter the heading.
    ahead.y = 0.0f;
    const float heading = headingDegrees(ahead);
    // The map shows the extent's low x at its right and its low z at its top.
    const float cx = kMapCentre - (u - 0.5f) * map.width();
    const float cy = kMapCentre + (v - 0.5f) * map.height();
    gui::ScreenElement& arrow = *parts.blip;
    arrow.setTexture(pictures.redArrow.get());
    arrow.setSize(kArrowSide, kArrowSide * 1.33f);
    arrow.setPosition(cx - arrow.width() / 2.0f, cy - arrow.height() / 2.0f);
    // Mirroring both axes equals half a turn of the map, which the 180 degrees account for.
    arrow.setRotation((180.0f - heading) * kDegToRad);
    draw(&arrow, fadedColour(state));
    // The element is shared with the radar, so it gets its aircraft picture back.
    arrow.setTexture(pictures.blipAir.get());
}

void HeadUpDisplay::drawViewName() {
    if (!parts.strip) return;
    const HudMatchState state = view.matchState();
    if (state.viewTextTimerMs >= state.viewTextDurationMs) {
        // Holds an overrun timer at exactly the duration, where the strip stays hidden until the
        // timer is set lower again.
        if (state.viewTextTimerMs > state.viewTextDurationMs) view.setViewTextTimer(state.viewTextDurationMs);
        return;
    }
    const std::uint32_t alpha = state.viewTextColour >> 24;
    const std::uint32_t a = alpha << 24;
    // The text has twice the strip's opacity, capped at 255: an alpha of 80 gives 160, while 200
    // gives 255. It therefore stays solid until the strip's alpha drops below 128. Without the
    // cap, 400 would wrap to 144 in the shift.
    const std::uint32_t doubled = std::min<std::uint32_t>(2 * alpha, 255) << 24;
    parts.strip->setTextColours(doubled | 0x33DD33, doubled | 0x115511);
    (void)parts.strip->drawButtonColours(context.renderer, a | 0xFFFFFF, kWhite);
}

}  // namespace game
