#include "StatusCommandFixture.h"

TEST_F (StatusCommand, OnlyWholeTokensAreCommands)
{
    // Not commands: no list is printed. (The start becomes a windowed one, which ends at once
    // here for want of a display.)
    for (const auto& token : { "--STATUS", "\"--status\"", "--status=1", "-status" })
    {
        const auto result = run ({ token });
        EXPECT_FALSE (result.timedOut) << token;
        EXPECT_FALSE (result.out.contains ("QIRO PARDOLIN")) << token;
    }
}
