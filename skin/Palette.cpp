#include "skin/Palette.h"

namespace qiro
{

int currentSkin = 1;

} // namespace qiro
