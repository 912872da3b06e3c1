// A picture. Content size is the picture's pixel size; a missing picture
// gives an empty sprite of size 0 (and one log line from the cache).
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <vector>

namespace eng {

class Sprite : public Node {
public:
    static RefPtr<Sprite> create(); // no picture
    static RefPtr<Sprite> create(const std::string& file);
    bool init() override; // anchor at the centre
    bool initWithFile(const std::string& file);

    // Changes the picture; content size follows the new picture.
    void setTexture(const std::string& file);
    void setTexture(const RefPtr<Texture>& texture);
    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFileName() const;

    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    const char* typeName() const override { return "Sprite"; }
    std::string displayedPicture() const override { return getFileName(); }
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    Sprite() = default;

protected:
    RefPtr<Texture> texture_;
    Color3B color_;
    bool flipX_ = false, flipY_ = false;
};

// A picture stretched to a size by its nine slices: corners keep their
// size, edges stretch along one axis, the centre along both.
class NineSliceSprite : public Node {
public:
    // insets: width of the left/right and height of the top/bottom borders
    // in picture pixels; 0 means a third of the picture.
    static RefPtr<NineSliceSprite> create(const std::string& file, float insetX = 0,
                                          float insetY = 0);
    bool init() override; // anchor at the centre
    void setPreferredSize(Size s) { setContentSize(s); }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // The nine parts as drawn: source rectangles in picture pixels (origin
    // top left) and destinations in content space; empty parts are left out.
    struct Slice {
        Rect src, dst;
    };
    std::vector<Slice> slices() const;
    Texture* getTexture() const { return texture_.get(); }
    float insetX() const { return insetX_; }
    float insetY() const { return insetY_; }

    const char* typeName() const override { return "NineSliceSprite"; }
    std::string displayedPicture() const override;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    NineSliceSprite() = default;

private:
    RefPtr<Texture> texture_;
    Color3B color_;
    float insetX_ = 0, insetY_ = 0;
};

} // namespace eng
