/*
 * Tells weak pointers of an object's end through a shared flag.
 */
#include "engine/Ref.h"

namespace eng {

Ref::~Ref()
{
    if (alive_) *alive_ = false;
}

const std::shared_ptr<bool>& Ref::aliveFlag() const
{
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

} // namespace eng
