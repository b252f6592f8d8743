#pragma once
// Where the end-to-end tests look and click on the program's window: areas as fractions
// of the window, which opens without saved geometry at 5/6 of the 1024 x 768 screen.

namespace e2e {

inline constexpr int kW = 853;
inline constexpr int kH = 640;

struct Area {
    float x;
    float y;
    float width;
    float height;
};

// The login screen's fields and button.
inline constexpr Area kUserName{0.49f, 0.344f, 0.144f, 0.028f};
inline constexpr Area kPassword{0.49f, 0.387f, 0.144f, 0.028f};
inline constexpr Area kLogin{0.529f, 0.424f, 0.11f, 0.048f};

}  // namespace e2e
