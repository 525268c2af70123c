/*
 * Checks that the log manager passes message and source on to its receiver and loses whatever is
 * logged while none is set, with no queue for later.
 */
#include <QuenvarGraphics/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <gtest/gtest.h>

namespace
{
    TEST(GraphicsLogManager, ForwardsMessageAndSourceToItsReceiverAndDropsThemWithoutOne)
    {
        qvTestSupport::CapturingLogger logger;
        qvGraphics::LogManager& manager = qvGraphics::LogManager::getInstanceRef();
        manager.log("dropped", "MainSystem");
        manager.setReceiver(&logger);
        manager.log("Launching qvGraphics...", "MainSystem");
        // The logger is local to the test, so the shared manager must let go of it before the end.
        manager.setReceiver(nullptr);
        manager.log("dropped too", "MainSystem");

        ASSERT_EQ(logger.entries.size(), 1u);
        EXPECT_EQ(logger.entries[0].message, "Launching qvGraphics...");
        EXPECT_EQ(logger.entries[0].source, "MainSystem");
    }
}
