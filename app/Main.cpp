#include "app/KorvelaApplication.h"

START_JUCE_APPLICATION (KorvelaApplication)
