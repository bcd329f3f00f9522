#include "app/StandardStreams.h"

// A start's standard handles are those it was given, or those of the console it was started
// from, which StartupLayers attaches; they are left as they are.
void makeStandardStreamsValid() noexcept {}
