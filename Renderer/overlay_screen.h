#pragma once

namespace Renderer {

struct RgbaImage;

// Where a full-screen picture (a cut-scene frame) is shown over the frame. The renderer is the one
// real screen; code that only shows pictures takes this, so it can run without a GPU.
class OverlayScreen {
public:
    // Shows the image over the frame until cleared; an image without an id or size is ignored.
    virtual void setOverlayImage(const RgbaImage& image) = 0;
    virtual void clearOverlayImage() = 0;

protected:
    ~OverlayScreen() = default;
};

} // namespace Renderer
