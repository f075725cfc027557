//! [register]
#include "Beacon.h"

#include <gloamrest/engine/scenedata/Registration.h>

// The name scene data uses in a component's "type".
GLOAM_REGISTER_COMPONENT(beacon::Beacon, "beacon::Beacon");
//! [register]
