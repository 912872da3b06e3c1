/*
 * Builds an image button with the active picture as its selected look; without the toggle flag,
 * activating it would flip nothing.
 */
#include "engine/CheckBox.h"

namespace eng {

RefPtr<CheckBox> CheckBox::create(const std::string& normal, const std::string& active,
                                  const std::string& disabled, Callback cb)
{
    RefPtr<CheckBox> box = makeRef<CheckBox>();
    if (!box->init() || !box->initWithImages(normal, active, disabled, std::move(cb)))
        return nullptr;
    box->setToggles(true);
    return box;
}

} // namespace eng
