#pragma once
// The numbers of the language entries the program shows. Every text the code takes from the
// language table is named here, so the content check can hold the language files to them.

#include <array>

namespace app::lang {

inline constexpr int kTitle = 0;  // window title and every message-box caption
inline constexpr int kYes = 18;
inline constexpr int kBack = 43;
inline constexpr int kOk = 44;
inline constexpr int kProgrammingHeading = 47;
inline constexpr int kCreditsClosing = 49;
inline constexpr int kPositionOf = 80;  // the word between a position and a count: 3 of 12
inline constexpr int kNo = 216;
inline constexpr int kNoAircraft = 217;
inline constexpr int kNoLandscape = 218;
inline constexpr int kNoLanguage = 220;
inline constexpr int kDisplayModeFailed = 221;
inline constexpr int kHelpFailed = 222;
inline constexpr int kKeepDisplayMode = 225;
inline constexpr int kInputFailed = 226;
inline constexpr int kKeyboardFailed = 227;
inline constexpr int kMouseFailed = 228;
inline constexpr int kSoundFailed = 229;
inline constexpr int kGraphicsFailed = 230;
inline constexpr int kDisplayFormat = 231;
inline constexpr int kDeviceFailed = 232;
inline constexpr int kSmallTextures = 233;
inline constexpr int kOpenAddressFailed = 362;
inline constexpr int kJoystickMissing = 364;

inline constexpr std::array kUsed{kTitle,          kBack,          kOk,           kNoAircraft,     kNoLandscape,
                                  kNoLanguage,     kHelpFailed,    kInputFailed,  kKeyboardFailed, kMouseFailed,
                                  kSoundFailed,    kGraphicsFailed, kDisplayFormat, kDeviceFailed, kSmallTextures,
                                  kOpenAddressFailed, kJoystickMissing, kYes,      kNo,           kProgrammingHeading,
                                  kCreditsClosing, kPositionOf, kDisplayModeFailed, kKeepDisplayMode};

}  // namespace app::lang
