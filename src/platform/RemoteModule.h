// The remote module's entry point (libtarvel_remote.so): the local server on Qt's HTTP server and
// WebSockets.
#pragma once
#include <functional>

#include "platform/Module.h"

namespace remote {
class Backend;
}

// A stopped server, owned by the caller; clientsChanged is called whenever a client comes or goes.
TARVEL_MODULE_EXPORT remote::Backend* tarvel_remote_create_v2(std::function<void()> clientsChanged)
    __attribute__((weak));
