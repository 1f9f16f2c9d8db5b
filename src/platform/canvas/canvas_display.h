#pragma once

#include "platform/display.h"

#include <memory>

namespace platform {

// The page's canvas (Module.canvas, 640 x 480), painted through the sixteen-colour palette
// at every frame boundary; keys are those the page queues in Module.keys. Opening fails
// when the page has no canvas or the canvas gives no 2-D context.
std::unique_ptr<Display> makeCanvasDisplay();

// Paints `screen` on the page's canvas, if it has one; for pages that show a frame made
// headless.
void paintOnCanvas(const Screen& screen);

} // namespace platform
