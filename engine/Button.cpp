/*
 * Push buttons that show one of three pictures, and the group that turns touches into presses on
 * them. The group registers one touch listener while it is in the scene, picks the topmost button
 * under a new touch and follows that touch by its id. A touch ends in one of two ways: released
 * over the held button it runs that button's activate(), or, once dragged far enough inside a
 * table, it is handed to the table for scrolling. At most one of pressed_ and scroller_ is set at
 * a time, and that tells the later handlers which case they are in.
 */
#include "engine/Button.h"

#include "engine/EventDispatcher.h"
#include "engine/FocusFrame.h"
#include "engine/KeyFocus.h"
#include "engine/TableView.h"
#include "engine/World.h"

namespace eng {

// --- ImageButton ---

RefPtr<ImageButton> ImageButton::create(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, Callback cb)
{
    RefPtr<ImageButton> button = makeRef<ImageButton>();
    if (!button->init() || !button->initWithImages(normal, selected, disabled, std::move(cb)))
        return nullptr;
    return button;
}

bool ImageButton::initWithImages(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback cb)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Missing pictures fall back in a chain. With "a", "" and "" all three looks use "a"; with
    // "a", "b" and "" the disabled look uses "b", not "a".
    const std::string& sel = selected.empty() ? normal : selected;
    const std::string& dis = disabled.empty() ? sel : disabled;
    normalImage_ = Sprite::create(normal);
    selectedImage_ = Sprite::create(sel);
    disabledImage_ = Sprite::create(dis);
    for (Sprite* s : {normalImage_.get(), selectedImage_.get(), disabledImage_.get()})
        s->setAnchorPoint(Vec2(0, 0));
    callback_ = std::move(cb);
    updateLook();
    return true;
}

void ImageButton::updateLook()
{
    // The content box is the normal picture's; the other looks draw from its corner.
    setContentSize(normalImage_ ? normalImage_->getContentSize() : Size());
}

void ImageButton::setEnabled(bool e)
{
    // selected_ and pressed_ keep their values, so a selected button looks selected again once it
    // is re-enabled.
    enabled_ = e;
}

void ImageButton::setSelected(bool s)
{
    selected_ = s;
}

void ImageButton::setNormalImage(const std::string& file)
{
    normalImage_ = Sprite::create(file);
    // The new sprite replaces the one set up in initWithImages, so its anchor has to be put in the
    // corner again.
    normalImage_->setAnchorPoint(Vec2(0, 0));
    updateLook();
}

void ImageButton::setSelectedImage(const std::string& file)
{
    selectedImage_ = Sprite::create(file);
    selectedImage_->setAnchorPoint(Vec2(0, 0));
    updateLook();
}

Sprite* ImageButton::currentImage() const
{
    // Disabled wins over selected and pressed, whatever those two hold.
    if (!enabled_) return disabledImage_.get();
    if (selected_ || pressed_) return selectedImage_.get();
    return normalImage_.get();
}

void ImageButton::activate()
{
    if (!enabled_) return;
    RefPtr<ImageButton> keep(this); // the call-back may remove this button
    // Flipped before the call-back runs, so the call-back reads the new state.
    if (toggles_) selected_ = !selected_;
    if (callback_) {
        Callback cb = callback_; // and may replace its own call-back
        cb(this);
    }
}

bool ImageButton::containsWorldPoint(Vec2 world) const
{
    // In the button's own space the box starts at 0,0 whatever its anchor point or position in the
    // scene.
    Vec2 local = convertToNodeSpace(world);
    Size cs = getContentSize();
    return Rect(0, 0, cs.width, cs.height).containsPoint(local);
}

std::string ImageButton::displayedPicture() const
{
    Sprite* s = currentImage();
    return s ? s->getFileName() : std::string();
}

bool ImageButton::isKeyFocused() const
{
    // The flag alone is not enough: the current world must also name this button as its focus, and
    // without a world the answer is false.
    if (!keyFocused_) return false;
    World* world = World::current();
    return world && world->events().keyFocus().focused() == this;
}

void ImageButton::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    if (Sprite* s = currentImage()) s->draw(renderer, world, opacity);
    if (isKeyFocused()) {
        const Size cs = getContentSize();
        drawFocusFrame(renderer, world, Rect(0, 0, cs.width, cs.height));
    }
}

// --- ButtonGroup ---

RefPtr<ButtonGroup> ButtonGroup::create(std::vector<RefPtr<ImageButton>> buttons)
{
    RefPtr<ButtonGroup> group = makeRef<ButtonGroup>();
    if (!group->init()) return nullptr;
    for (const auto& b : buttons)
        if (b) group->addButton(b);
    return group;
}

void ButtonGroup::onEnter()
{
    Node::onEnter();
    // Entering again with a listener in place must not register a second one.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    // These call-backs hold a bare pointer to the group, which is why onExit takes the listener
    // out again.
    listener_->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { touchEnded(t, false); };
    listener_->onTouchCancelled = [this](Touch* t) { touchEnded(t, true); };
    World::current()->events().addListenerWithSceneGraphPriority(listener_, this);
}

void ButtonGroup::onExit()
{
    if (listener_) {
        World::current()->events().removeListener(listener_.get());
        listener_.reset();
    }
    // A press cut short by leaving the scene loses its pressed look and does not activate.
    if (ImageButton* b = pressed_.get()) b->setPressed(false);
    pressed_ = WeakPtr<ImageButton>();
    scroller_ = WeakPtr<TableView>();
    Node::onExit();
}

ImageButton* ButtonGroup::buttonAt(Vec2 world) const
{
    std::vector<Node*> children = sortedChildren();
    // Topmost first: what is drawn last is asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(*it);
        if (!b || !b->isVisible() || !b->isEnabled()) continue;
        if (b->containsWorldPoint(world) && !TableView::isClippedOut(b, world)) return b;
    }
    return nullptr;
}

bool ButtonGroup::touchBegan(Touch* touch)
{
    if (pressed_.get() || scroller_.get()) {
        // One touch at a time; a new touch with the held one's id means its end was lost.
        if (touch->getId() != touchId_) return false;
        if (ImageButton* held = pressed_.get()) held->setPressed(false);
        pressed_ = WeakPtr<ImageButton>();
        scroller_ = WeakPtr<TableView>();
    }
    // Tested after the clean-up above, so a stale press is let go even when the group is disabled.
    if (!enabled_) return false;
    ImageButton* b = buttonAt(touch->getLocation());
    if (!b) return false;
    pressed_ = WeakPtr<ImageButton>(b);
    // The id is not reset when a touch ends; it counts only while pressed_ or scroller_ is set.
    touchId_ = touch->getId();
    b->setPressed(true);
    return true;
}

void ButtonGroup::touchMoved(Touch* touch)
{
    if (touch->getId() != touchId_) return;
    if (TableView* table = scroller_.get()) {
        table->handleTouchMoved(touch);
        return;
    }
    ImageButton* b = pressed_.get();
    if (!b) return;
    TableView* table = TableView::enclosingTable(this);
    // The distance is taken from where the touch began, not from the last move, so a slow drag
    // adds up: from (10, 10) to (13, 14) is 5 however many moves it took.
    if (table &&
        (touch->getLocation() - touch->getStartLocation()).length() > TableView::kDragThreshold) {
        // The press became a drag: the table scrolls and the button lets go.
        b->setPressed(false);
        pressed_ = WeakPtr<ImageButton>();
        scroller_ = WeakPtr<TableView>(table);
        table->adoptTouch(touch, this);
        // The move that crossed the threshold is passed on too, after the table has adopted the
        // touch.
        table->handleTouchMoved(touch);
        return;
    }
    // Sliding off the button only drops the pressed look. pressed_ still holds it, so sliding back
    // on presses it again.
    b->setPressed(b->isVisibleInTree() && b->isEnabled() &&
                  b->containsWorldPoint(touch->getLocation()) &&
                  !TableView::isClippedOut(b, touch->getLocation()));
}

void ButtonGroup::touchEnded(Touch* touch, bool cancelled)
{
    if (touch->getId() != touchId_) return;
    if (TableView* table = scroller_.get()) {
        // Cleared before the table's handler runs, so the group is already free for a new touch.
        scroller_ = WeakPtr<TableView>();
        if (cancelled)
            table->handleTouchCancelled(touch);
        else
            table->handleTouchEnded(touch);
        return;
    }
    // A strong reference, taken before the weak one is cleared, keeps the button alive to the end
    // of this method.
    RefPtr<ImageButton> b(pressed_.get());
    pressed_ = WeakPtr<ImageButton>();
    if (!b) return;
    // Done ahead of the checks below, so the look is reset on a cancelled touch too and the
    // call-back finds the button released.
    b->setPressed(false);
    // Hidden (itself or any parent) or disabled while held: the release does nothing.
    if (cancelled || !enabled_ || !b->isVisibleInTree() || !b->isEnabled()) return;
    Vec2 p = touch->getLocation();
    if (!b->containsWorldPoint(p) || TableView::isClippedOut(b.get(), p)) return;
    RefPtr<ButtonGroup> keep(this); // the call-back may tear the group down
    b->activate();
}

} // namespace eng
