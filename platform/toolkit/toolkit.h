// The toolkit's core in one include: forms and the event loop, picture boxes, timers and key
// codes. The controls inside forms are in controls.h, the common dialogs in dialogs.h.
#pragma once

#include "platform/toolkit/form.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/picture_box.h"
#include "platform/toolkit/timer.h"
