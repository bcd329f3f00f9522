#pragma once

#include "catalogue/Product.h"

#include <vector>

namespace qiro
{

/** The fixed, ordered list of the suite's 31 products; built on first use, never changed.
    Its order is the display order of the rows. */
const std::vector<Product>& catalogue();

} // namespace qiro
