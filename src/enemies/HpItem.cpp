#include "enemies/HpItem.h"

#include "platform/engine/ObjectPool.h"
#include "platform/engine/scenedata/Registration.h"

namespace other {

void HpItem::OnEnable() { StartRoutine(DestroyItem()); }

gloam::Routine HpItem::DestroyItem() {
  co_await gloam::WaitForSeconds{kLifetime};
  gloam::ObjectPool::RecycleObject(&gameObject());
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::HpItem, "other::HpItem");
