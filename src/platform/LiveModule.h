// The live module's entry point (libtarvel_live.so): HTTP and gpsd on Qt Network.
#pragma once
#include "platform/Module.h"

namespace live {
class Net;
}

// A new network client, owned by the caller.
TARVEL_MODULE_EXPORT live::Net* tarvel_live_create_v1() __attribute__((weak));
