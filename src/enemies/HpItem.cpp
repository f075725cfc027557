/*
 * Sends a pickup back to the object pool kLifetime seconds after it is enabled, so every reuse
 * starts its own countdown.
 */
#include <gloamrest/enemies/HpItem.h>

#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace other {

void HpItem::OnEnable() { StartRoutine(DestroyItem()); }

gloam::Routine HpItem::DestroyItem() {
  co_await gloam::WaitForSeconds{kLifetime};
  gloam::ObjectPool::RecycleObject(&gameObject());
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::HpItem, "other::HpItem");
