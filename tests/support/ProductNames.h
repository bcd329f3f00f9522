#pragma once

namespace testing_support
{

/** The suite's 31 products, in display order. */
inline constexpr const char* productNames[] {
    "QIRO", "QIRO PARDOLIN", "QIRO ZIRA", "QIRO NIRABE", "QIRO ATREVIN", "QIRO FONDRA",
    "QIRO TULO", "QIRO KEPTIL", "QIRO VELMORA", "QIRO GANDREL", "QIRO MOLDRAVE",
    "QIRO BRESCAL", "QIRO HALMIRE", "QIRO SOLVIDA", "QIRO LORVENTA", "QIRO TRAVENO",
    "QIRO HOLBENA", "QIRO DORVANE", "QIRO FRENTAL", "QIRO WEMBRA", "QIRO SANDORE",
    "QIRO OLVERIN", "QIRO PELTIRA", "QIRO VOSKEL", "QIRO RUSTANE", "QIRO ZAMBRE",
    "QIRO QUINSEL", "QIRO MERLAZ", "QIRO PIRSOLE", "QIRO CRESTAN", "QIRO TANGRIL"
};

} // namespace testing_support
