/*
 * Draws pictures, either whole or cut into nine parts. A Sprite takes its content size from its
 * texture and stretches the whole picture over the content box, mirrored if asked. A
 * NineSliceSprite computes its parts afresh from texture, insets and content size at each draw. In
 * both, a missing picture is a normal state that draws nothing.
 */
#include "engine/Sprite.h"

#include "engine/Renderer.h"

#include <algorithm>

namespace eng {

namespace {

// getFileName() returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoFile;

Color4B tintOf(Color3B c, uint8_t opacity)
{
    return Color4B{c.r, c.g, c.b, opacity};
}

} // namespace

// --- Sprite ---

RefPtr<Sprite> Sprite::create()
{
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    if (!sprite->init()) return nullptr;
    return sprite;
}

RefPtr<Sprite> Sprite::create(const std::string& file)
{
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    // initWithFile() returns true even for a missing picture, so a bad file name does not lead to
    // a null sprite here.
    if (!sprite->init() || !sprite->initWithFile(file)) return nullptr;
    return sprite;
}

bool Sprite::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file)
{
    // A missing picture still makes a sprite: an empty one, so layout goes on.
    setTexture(file);
    return true;
}

void Sprite::setTexture(const std::string& file)
{
    // An empty name means no picture and is not passed to the cache.
    setTexture(file.empty() ? RefPtr<Texture>() : TextureCache::getInstance()->addImage(file));
}

void Sprite::setTexture(const RefPtr<Texture>& texture)
{
    texture_ = texture;
    // Overwrites a size set earlier, so a caller who wants the picture stretched must set the
    // content size after the texture.
    setContentSize(texture_ ? texture_->getContentSize() : Size());
}

const std::string& Sprite::getFileName() const
{
    return texture_ ? texture_->getName() : kNoFile;
}

void Sprite::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    if (!texture_ || texture_->isEmpty()) return;
    Size cs = getContentSize();
    Size ts = texture_->getContentSize();
    Affine m = world;
    if (flipX_ || flipY_) {
        // Mirror inside the content box: x -> w - x, y -> h - y.
        Affine flip;
        // For a box 100 wide, x = 0 goes to 100 and x = 30 to 70, so the mirrored picture still
        // fills the same box.
        if (flipX_) flip.a = -1, flip.tx = cs.width;
        if (flipY_) flip.d = -1, flip.ty = cs.height;
        m = world.concat(flip);
    }
    renderer.drawTexture(*texture_, Rect(0, 0, ts.width, ts.height),
                         Rect(0, 0, cs.width, cs.height), m, tintOf(color_, opacity));
}

// --- NineSliceSprite ---

RefPtr<NineSliceSprite> NineSliceSprite::create(const std::string& file, float insetX, float insetY)
{
    RefPtr<NineSliceSprite> sprite = makeRef<NineSliceSprite>();
    if (!sprite->init()) return nullptr;
    sprite->texture_ =
        file.empty() ? RefPtr<Texture>() : TextureCache::getInstance()->addImage(file);
    // A negative inset becomes 0, which slices() reads as a third of the picture.
    sprite->insetX_ = std::max(0.0f, insetX);
    sprite->insetY_ = std::max(0.0f, insetY);
    sprite->setContentSize(sprite->texture_ ? sprite->texture_->getContentSize() : Size());
    return sprite;
}

bool NineSliceSprite::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

std::string NineSliceSprite::displayedPicture() const
{
    return texture_ ? texture_->getName() : std::string();
}

// A 90 by 90 picture without insets has borders of 30. In a box of 200 by 50 the side borders stay
// 30, but top and bottom shrink to 25 each; the middle row is then 0 high and is left out, which
// leaves six parts.
std::vector<NineSliceSprite::Slice> NineSliceSprite::slices() const
{
    std::vector<Slice> out;
    if (!texture_ || texture_->isEmpty()) return out;
    Size ts = texture_->getContentSize();
    Size cs = getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return out;
    // Borders in picture pixels: a third of the picture unless given, never
    // more than half of it.
    float bx = std::min(insetX_ > 0 ? insetX_ : ts.width / 3, ts.width / 2);
    float by = std::min(insetY_ > 0 ? insetY_ : ts.height / 3, ts.height / 2);
    // Corners keep their size, shrinking only when the box is smaller than two borders.
    float dx = std::min(bx, cs.width / 2);
    float dy = std::min(by, cs.height / 2);
    const float srcX[4] = {0, bx, ts.width - bx, ts.width};
    const float srcY[4] = {0, by, ts.height - by, ts.height}; // from the top
    const float dstX[4] = {0, dx, cs.width - dx, cs.width};
    // Runs downwards because content space has its origin at the bottom while the picture's rows
    // count from the top; row 0 of both lists is the upper edge.
    const float dstY[4] = {cs.height, cs.height - dy, dy, 0}; // from the top, in content space
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            // A destination rectangle starts at its lower edge, which is the next entry of the
            // falling list.
            Rect dst(dstX[col], dstY[row + 1], dstX[col + 1] - dstX[col],
                     dstY[row] - dstY[row + 1]);
            if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 ||
                dst.size.height <= 0)
                continue;
            out.push_back({src, dst});
        }
    }
    return out;
}

void NineSliceSprite::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    // Without a texture slices() is empty, so the loop body never follows a null pointer.
    for (const Slice& s : slices())
        renderer.drawTexture(*texture_, s.src, s.dst, world, tintOf(color_, opacity));
}

} // namespace eng
