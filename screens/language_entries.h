#pragma once
// The numbers of the language entries the option screens show, beside the program-wide
// list in app/language_entries.h, so the content check holds the language files to them.

#include <array>

namespace screens::lang {

inline constexpr int kCancel = 42;
inline constexpr int kCentreSticks = 150;   // status line of the centre step
inline constexpr int kTakeCentre = 151;     // the calibrate button during the centre step
inline constexpr int kMoveSticks = 152;     // status line of the range step
inline constexpr int kAxisShared = 153;     // two channels chose one axis
inline constexpr int kDefaults = 172;
inline constexpr int kThrottleUp = 175;
inline constexpr int kThrottleDown = 176;
inline constexpr int kNoseDown = 177;
inline constexpr int kNoseUp = 178;
inline constexpr int kRollRight = 179;
inline constexpr int kRollLeft = 180;
inline constexpr int kYawRight = 181;
inline constexpr int kYawLeft = 182;
inline constexpr int kPressKey = 215;

inline constexpr std::array kUsed{kCancel,      kCentreSticks, kTakeCentre, kMoveSticks, kAxisShared,
                                  kDefaults,    kThrottleUp,   kThrottleDown, kNoseDown, kNoseUp,
                                  kRollRight,   kRollLeft,     kYawRight,   kYawLeft,    kPressKey};

}  // namespace screens::lang
