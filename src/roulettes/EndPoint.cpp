#include "roulettes/EndPoint.h"

#include "platform/engine/Collider2D.h"
#include "platform/engine/ObjectPool.h"
#include "platform/engine/scenedata/Registration.h"

void EndPoint::OnTriggerEnter2D(gloam::Collider2D& other) { gloam::ObjectPool::RecycleObject(&other.gameObject()); }

GLOAM_REGISTER_COMPONENT(EndPoint, "EndPoint");
