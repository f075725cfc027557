#include "roulettes/StartPoint.h"

#include "platform/engine/Collider2D.h"
#include "platform/engine/scenedata/Registration.h"

void StartPoint::OnTriggerExit2D(gloam::Collider2D& /*other*/) {
  if (ItemExit.size() > 0) ItemExit.Raise();
}

GLOAM_REGISTER_COMPONENT(StartPoint, "StartPoint");
