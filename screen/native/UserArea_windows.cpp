#include "screen/UserArea.h"

namespace qiro
{

// Windows: the framework reads each display's work area itself.
void updateUsableAreas() {}

} // namespace qiro
