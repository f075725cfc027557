/*
 * Recycles the game object of any collider that enters the trigger into the object pool, without
 * checking its kind.
 */
#include <gloamrest/roulettes/EndPoint.h>

#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Collider2D.h>

void EndPoint::OnTriggerEnter2D(gloam::Collider2D& other) { gloam::ObjectPool::RecycleObject(&other.gameObject()); }

GLOAM_REGISTER_COMPONENT(EndPoint, "EndPoint");
