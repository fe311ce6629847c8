#pragma once

namespace Assets {

// Starts the RenderWare layer once per process (on the first call) and tells whether it runs. A start
// that failed is not retried.
bool ensureRwEngine();

// The one-time start: init, open without a device, start, no texture loading by file name, named
// placeholder textures, skin and hierarchical-animation plugins.
void startRwEngine();

} // namespace Assets
