#pragma once

namespace platform {

// From now on a lost X connection (the X server killed or gone) ends the process at once with
// one line on standard error and status 1. Xlib's own handler calls exit(), whose destructors
// then ask the dead connection to destroy the window and can wait on it for ever.
void endProcessOnLostX11Connection();

} // namespace platform
