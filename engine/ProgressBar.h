// A progress display of the bar kind: it draws the filled part of its
// picture. The fill grows from the mid point along the change rate: a rate
// of (1, 0) with mid point (0, y) fills left to right, (0, 1) with (x, 0)
// bottom to top, and a mid point of 0.5 on an axis grows from the middle
// outwards. ProgressTo moves the percentage over time.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <string>

namespace eng {

class ProgressBar : public Node {
public:
    // The bar's picture; a missing picture gives an empty bar and one log line.
    static RefPtr<ProgressBar> create(const std::string& file);
    bool init() override { return true; }
    bool initWithFile(const std::string& file);

    // Where the fill starts, as a fraction of the content size (0..1 each axis).
    void setMidpoint(Vec2 m);
    Vec2 getMidpoint() const { return midpoint_; }
    // Per axis: 1 if the fill grows along it, 0 if the axis is shown whole.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return changeRate_; }
    // 0 (empty) to 100 (full); values outside are clamped.
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    // Fills from the other side: the mid point is mirrored on the axes that change.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFileName() const;
    // The shown part in content space (origin bottom left); empty at 0 %.
    Rect filledRect() const;

    const char* typeName() const override { return "ProgressBar"; }
    std::string displayedPicture() const override { return getFileName(); }
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

    ProgressBar() = default;

private:
    RefPtr<Texture> texture_;
    Vec2 midpoint_{0, 0};
    Vec2 changeRate_{1, 0};
    float percentage_ = 0;
    bool reverse_ = false;
};

} // namespace eng
