/*
 * Raises ItemExit, if it has listeners, when a collider leaves the trigger, whichever collider it
 * is.
 */
#include <gloamrest/roulettes/StartPoint.h>

#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Collider2D.h>

void StartPoint::OnTriggerExit2D(gloam::Collider2D& /*other*/) {
  if (ItemExit.size() > 0) ItemExit.Raise();
}

GLOAM_REGISTER_COMPONENT(StartPoint, "StartPoint");
