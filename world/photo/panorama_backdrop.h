#pragma once
// The 360-degree backdrop of a photo landscape, six panel images around the eye. Only a
// photo landscape has one; its Scene owns it, and a Scene that holds one answers
// hasPanorama, which reaches shadow detail much farther. Main thread only.

namespace world {

class PanoramaBackdrop {
public:
    PanoramaBackdrop() = default;
    virtual ~PanoramaBackdrop() = default;
    PanoramaBackdrop(const PanoramaBackdrop&) = delete;
    PanoramaBackdrop& operator=(const PanoramaBackdrop&) = delete;
};

}  // namespace world
