#include "app/StandardStreams.h"

// The standard handles of a Windows start are attached to the starting console, if there is
// one, by StartupLayers; nothing can take their place meanwhile.
void makeStandardStreamsValid() noexcept {}
