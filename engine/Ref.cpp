#include "engine/Ref.h"

#include "engine/SmallObjects.h"

namespace eng {

void* Ref::operator new(std::size_t size)
{
    return smallObjects::allocate(size);
}

void Ref::operator delete(void* block, std::size_t size) noexcept
{
    smallObjects::release(block, size);
}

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
