/*
 * A repeating timer asks the world's store for a damage report and a save problem until each has
 * been told. check() drives it all: with no label up it lets showNext() pick a text, and with one
 * up it adds to the time shown and moves the notice along when the running scene changes. The two
 * told flags keep each kind from being picked twice, and label_ being null or set is what tells
 * the two states apart.
 */
#include "app/SaveProblemNotice.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/World.h"

namespace {
constexpr const char* kTimerKey = "saveProblemNotice";
constexpr int kOnTop = 100000;
constexpr float kFadeSeconds = 1;
constexpr float kTextSize = 26;
constexpr float kWidth = 760;
constexpr float kBottom = 40; // over the dark foot of the screens, clear of their buttons
constexpr float kBackingMargin = 12;
constexpr int kBackingAlpha = 200;

// A dark band under the notice's text, so that it reads over any screen
// (the bright start screens too); it fades with the text.
class Backing : public eng::Node {
public:
    void draw(eng::Renderer& renderer, const eng::Affine& world, uint8_t opacity) override
    {
        const eng::Size size = getContentSize();
        // The product is worked out as an int, since 200 * 255 would not fit in a byte. At opacity
        // 255 the band's alpha is 200; at 128 it is 25600 / 255, so 100.
        renderer.fillRect(
            eng::Rect(0, 0, size.width, size.height), world,
            eng::Color4B{0, 0, 0, static_cast<uint8_t>(kBackingAlpha * opacity / 255)});
    }
};
} // namespace

SaveProblemNotice::~SaveProblemNotice()
{
    // The timer's lambda holds a bare `this`, so it has to go before the object does. With no
    // current world there is no scheduler left to ask.
    if (eng::World* world = eng::World::current()) world->scheduler().unscheduleAll(this);
}

void SaveProblemNotice::watch()
{
    eng::World::current()->scheduler().schedule(
        this, kTimerKey, [this](float dt) { check(dt); }, kCheckInterval);
    // Looks once at once instead of waiting out the first interval. Without a running scene this
    // does nothing, and the timer tries again.
    check(0);
}

void SaveProblemNotice::check(float dt)
{
    eng::World* world = eng::World::current();
    if (!world) return;
    if (!label_) {
        // A screen to show it on comes soon.
        if (!world->director().getRunningScene()) return;
        // The timer ends only when both flags are set. told_ waits for a save problem, so in a run
        // without one the looking goes on.
        if (!showNext(*world) && told_ && damageTold_)
            world->scheduler().unschedule(this, kTimerKey);
        return;
    }
    shownFor_ += dt;
    if (shownFor_ >= kShownSeconds) {
        label_->runAction(
            eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()}));
        // The scene keeps the fading label until RemoveSelf. Letting go of it here stops later
        // checks from moving it and lets them look for the next text.
        label_.reset();
        return;
    }
    // The start screens give way to the menu within the first second.
    if (label_->getParent() != world->director().getRunningScene()) showOnRunningScene();
}

bool SaveProblemNotice::showNext(eng::World& world)
{
    const eng::KeyValueStore& store = world.store();
    if (!damageTold_) {
        // Set before the report is read, so an empty report also settles the question and the
        // store is asked for it once.
        damageTold_ = true;
        if (const std::string report = store.damageReport(); !report.empty()) {
            text_ = report;
            shownFor_ = 0;
            showOnRunningScene();
            return true;
        }
    }
    if (told_) return false;
    const std::string problem = store.problem();
    if (problem.empty()) return false;
    told_ = true;
    text_ = std::string(kText) + ":\n" + problem;
    shownFor_ = 0;
    showOnRunningScene();
    return true;
}

void SaveProblemNotice::showOnRunningScene()
{
    eng::World* world = eng::World::current();
    eng::Scene* scene = world->director().getRunningScene();
    if (!scene) return;
    // shownFor_ is left alone here: a notice shown for 3 s on one screen has 5 s left on the next.
    if (label_) label_->removeFromParent();
    const float width = world->director().getVisibleSize().width;
    label_ = eng::Label::createWithTTF(text_, "Arial Bold", kTextSize, eng::Size(kWidth, 0), 1);
    label_->setColor(eng::Color3B::white());
    label_->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
    label_->setPosition(eng::Vec2(width / 2, kBottom));
    if (auto backing = eng::createNode<Backing>()) {
        const eng::Size text = label_->getContentSize();
        backing->setContentSize(
            eng::Size(text.width + 2 * kBackingMargin, text.height + 2 * kBackingMargin));
        // The band is a child of the label, placed from its lower left corner: a text of 700 x 60
        // gets a band of 724 x 84 starting at (-12, -12), which leaves 12 on every side.
        backing->setPosition(eng::Vec2(-kBackingMargin, -kBackingMargin));
        label_->addChild(backing, -1);
    }
    scene->addChild(label_, kOnTop, kLabelName);
}
