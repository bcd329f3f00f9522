/*
 * Holds the suite's product list as a function-local static vector, built on the first call and
 * returned by reference after that. Each entry pairs a display name with the further names it may
 * be installed under, and the vector's order is the order in which rows are created.
 */
#include "catalogue/Catalogue.h"

namespace qiro
{

const std::vector<Product>& catalogue()
{
    // Only VELMORA carries an alias, so its product is probed under two names per format. The
    // reference returned stays valid for the program's life.
    static const std::vector<Product> products {
        { "QIRO", {} },
        { "QIRO PARDOLIN", {} },
        { "QIRO ZIRA", {} },
        { "QIRO NIRABE", {} },
        { "QIRO ATREVIN", {} },
        { "QIRO FONDRA", {} },
        { "QIRO TULO", {} },
        { "QIRO KEPTIL", {} },
        { "QIRO VELMORA", { "QIRO VELMORA FX" } },
        { "QIRO GANDREL", {} },
        { "QIRO MOLDRAVE", {} },
        { "QIRO BRESCAL", {} },
        { "QIRO HALMIRE", {} },
        { "QIRO SOLVIDA", {} },
        { "QIRO LORVENTA", {} },
        { "QIRO TRAVENO", {} },
        { "QIRO HOLBENA", {} },
        { "QIRO DORVANE", {} },
        { "QIRO FRENTAL", {} },
        { "QIRO WEMBRA", {} },
        { "QIRO SANDORE", {} },
        { "QIRO OLVERIN", {} },
        { "QIRO PELTIRA", {} },
        { "QIRO VOSKEL", {} },
        { "QIRO RUSTANE", {} },
        { "QIRO ZAMBRE", {} },
        { "QIRO QUINSEL", {} },
        { "QIRO MERLAZ", {} },
        { "QIRO PIRSOLE", {} },
        { "QIRO CRESTAN", {} },
        { "QIRO TANGRIL", {} },
    };
    return products;
}

} // namespace qiro
