#include "engine/ProgressBar.h"

#include "engine/Renderer.h"

#include <algorithm>

namespace eng {

namespace {

const std::string kNoFile;

float unit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

RefPtr<ProgressBar> ProgressBar::create(const std::string& file)
{
    RefPtr<ProgressBar> bar = makeRef<ProgressBar>();
    if (!bar->init() || !bar->initWithFile(file)) return nullptr;
    return bar;
}

bool ProgressBar::initWithFile(const std::string& file)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // A missing picture gives an empty bar (the cache logs it); layout goes on.
    texture_ = file.empty() ? RefPtr<Texture>() : TextureCache::getInstance()->addImage(file);
    setContentSize(texture_ ? texture_->getContentSize() : Size());
    return true;
}

const std::string& ProgressBar::getFileName() const
{
    return texture_ ? texture_->getName() : kNoFile;
}

void ProgressBar::setMidpoint(Vec2 m)
{
    midpoint_ = Vec2(unit(m.x), unit(m.y));
}

void ProgressBar::setBarChangeRate(Vec2 rate)
{
    changeRate_ = Vec2(unit(rate.x), unit(rate.y));
}

void ProgressBar::setPercentage(float percent)
{
    // NaN would poison every later step of a progress action; it counts as empty.
    percentage_ = percent == percent ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}

Rect ProgressBar::filledRect() const
{
    Size cs = getContentSize();
    float p = percentage_ / 100.0f;
    // Along each axis: the whole length where the rate is 0, p of it where 1.
    float w = cs.width * (1 - changeRate_.x + changeRate_.x * p);
    float h = cs.height * (1 - changeRate_.y + changeRate_.y * p);
    Vec2 m = midpoint_;
    if (reverse_) {
        if (changeRate_.x > 0) m.x = 1 - m.x;
        if (changeRate_.y > 0) m.y = 1 - m.y;
    }
    // The fill grows out of the mid point: from the left edge at 0, the
    // right edge at 1, both ways from the middle at 0.5.
    return Rect(m.x * (cs.width - w), m.y * (cs.height - h), w, h);
}

void ProgressBar::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    if (!texture_ || texture_->isEmpty()) return;
    Rect dst = filledRect();
    if (dst.size.width <= 0 || dst.size.height <= 0) return;
    Size cs = getContentSize();
    Size ts = texture_->getContentSize();
    float sx = ts.width / cs.width, sy = ts.height / cs.height;
    // Picture pixels have their origin at the top left.
    Rect src(dst.minX() * sx, (cs.height - dst.maxY()) * sy, dst.size.width * sx,
             dst.size.height * sy);
    renderer.drawTexture(*texture_, src, dst, world, Color4B{255, 255, 255, opacity});
}

} // namespace eng
