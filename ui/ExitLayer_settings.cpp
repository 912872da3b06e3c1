// The settings dialog: four switches as check boxes and the two volume sliders.
#include "ui/ExitLayer.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Audio.h"
#include "engine/CheckBox.h"
#include "engine/KeyValueStore.h"
#include "host/javaInvoke.h"

namespace {
// Check box tags, also the switch each one flips.
constexpr int kMusicBox = 1;
constexpr int kEffectsBox = 2;
constexpr int kVoiceBox = 3;
constexpr int kNotificationBox = 4;
// Slider tags.
constexpr int kEffectsSlider = 1;
// The numbers 1 and 2 are check box tags as well, where 1 stands for music. The two kinds do not
// clash, because sliders report to slidervalueChanged and check boxes to selectedStateEvent.
constexpr int kMusicSlider = 2;

constexpr const char* kCaptionFont = "Arial Bold";
// "Background Music Volume" at 40 points is about 510 wide: a box of 640
// keeps each volume caption on one line.
const eng::Size kVolumeCaptionBox{640, 70};
const eng::Color3B kWhite{255, 255, 255};

eng::KeyValueStore& store()
{
    return *eng::KeyValueStore::getInstance();
}
} // namespace

// Fills the dialog from the current gameData values, so the boxes and sliders open showing what is
// set. Captions and boxes are placed from the top downwards, but the sliders get raw engine
// positions, whose y grows upwards: the music slider at 140 is therefore below the effects slider
// at 300.
void ExitLayer::getSettingsScreenLayer(GraphicsBase* parent, int type)
{
    beginScreen(type);
    parentLayer = parent;
    const float w = kWidth;
    const gameData* data = gameData::getData();

    addLabel(w / 2, 80, "Settings", fontName, U * 1.3f);
    addCheckBox(200, 280, data->bonusNoti != 0, "Notification", kNotificationBox);
    addCheckBox(200, 360, data->music, "Background Music", kMusicBox);
    addCheckBox(200, 440, data->soundEffect, "Sound Effects", kEffectsBox);
    addCheckBox(200, 520, data->speakSound, "Vocal Sound", kVoiceBox);
    if (eng::ImageButton* close =
            addButton(w - 92, 0, "closebutton.png", [this](eng::Ref* s) { okCallback(s); }))
        close->setScale(1.2f);

    // A caption, and under it a slider hanging from its top centre.
    auto addVolume = [&](float captionY, const char* caption, eng::Vec2 at, int tag,
                         float value) -> eng::Slider* {
        if (eng::Label* label =
                addFontLabel(w / 2, captionY, caption, kCaptionFont, U, kVolumeCaptionBox, 1))
            label->setColor(kWhite);
        eng::RefPtr<eng::Slider> slider = eng::Slider::create(
            "gui/sliderTrack.png", "gui/sliderProgress.png", "gui/sliderThumb.png");
        if (!slider) return nullptr;
        slider->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        slider->setPosition(at);
        slider->setTag(tag);
        // The value is set while no callback is attached yet, so opening the dialog does not run
        // slidervalueChanged and write the volumes back.
        slider->setValue(value);
        slider->setValueChangedCallback(
            [this](eng::Slider* sender, float v) { slidervalueChanged(sender, v); });
        addItem(slider);
        // The slider is now a child of the layer, which keeps it alive after this RefPtr goes. The
        // returned pointer is a plain one and holds nothing itself.
        return slider.get();
    };
    effectSlider = addVolume(600, "Sound Effects Volume", eng::Vec2(400, 300), kEffectsSlider,
                             data->effectVol);
    musicSlider = addVolume(730, "Background Music Volume", eng::Vec2(400, 140), kMusicSlider,
                            data->musicVol);
}

void ExitLayer::addCheckBox(float x, float y, bool checked, const std::string& text, int tag)
{
    if (eng::Label* label = addFontLabel(x, y, text, kCaptionFont, U, eng::Size(400, 70), 2))
        label->setColor(kWhite);
    eng::RefPtr<eng::CheckBox> box = eng::CheckBox::create(
        "gui/check_box_normal.png", "gui/check_box_active.png", "gui/check_box_normal_disable.png",
        [this](eng::Ref* s) { selectedStateEvent(s); });
    if (!box) return;
    box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // pictureCentre takes a top-left corner and adds half the picture itself. For the row at (200,
    // 280) that corner is (450, 225).
    box->setPosition(pictureCentre(x + 250, y - 55, box->getContentSize()));
    box->setTag(tag);
    box->setChecked(checked);
    addItem(eng::ButtonGroup::create({box}));
}

// Flips the setting held in gameData and then makes the box match it, instead of reading the box.
// For music and effects the new value goes to three places that have to agree: gameData, the
// gameSound flag and the key-value store.
void ExitLayer::selectedStateEvent(eng::Ref* sender)
{
    auto* box = dynamic_cast<eng::ImageButton*>(sender);
    if (!box) return;
    gameData* data = gameData::getData();
    eng::Audio* audio = eng::Audio::getInstance();
    bool on = false;
    switch (box->getTag()) {
    case kMusicBox:
        on = data->music = !data->music;
        gameSound::bMusic = on;
        store().setBoolForKey("music", on);
        if (!on) {
            audio->stopBackgroundMusic();
        } else if (gameSound::bMusic && gameSound::bSound) {
            // Music comes back only if the separate bSound flag is on as well; otherwise the
            // setting changes and nothing starts.
            audio->playBackgroundMusic(gameSound::musicFile(1), true);
        }
        break;
    case kEffectsBox:
        on = data->soundEffect = !data->soundEffect;
        gameSound::bEffect = on;
        store().setBoolForKey("soundeffect", on);
        if (on) {
            audio->resumeAllEffects();
        } else {
            audio->pauseAllEffects();
        }
        break;
    case kNotificationBox:
        data->bonusNoti = data->bonusNoti == 1 ? 0 : 1;
        on = data->bonusNoti != 0;
        javaInvoke::updateNotification(data->bonusNoti);
        break;
    case kVoiceBox:
        on = data->speakSound = !data->speakSound;
        break;
    default:
        // An unknown tag leaves before the look is touched or anything is saved.
        return;
    }
    // The look follows the setting, whatever the press did to it.
    box->setSelected(on);
    data->save();
}

// The value lies between 0 and 1, the range set when the slider was built. A change goes to
// gameData, the store and the sound code at once, without a call to save; a sender with another
// tag changes nothing.
void ExitLayer::slidervalueChanged(eng::Slider* sender, float value)
{
    if (!sender) return;
    gameData* data = gameData::getData();
    if (sender->getTag() == kMusicSlider) {
        data->musicVol = value;
        store().setFloatForKey("musicvol", value);
        gameSound::musicVolume(value);
    } else if (sender->getTag() == kEffectsSlider) {
        data->effectVol = value;
        store().setFloatForKey("effectvol", value);
        gameSound::effectVolume(value);
    }
}
