#pragma once

// Fixtures that start the renderer's main system on the null back-end, over the recording UI back-end, so
// that the core, the scene and the declarations run natively and on Windows without a GPU.

#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace qvTestSupport
{
    // Sets the main system up to start on the null back-end; the test starts it.
    class NullGraphicsFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            UiJournal::instance().reset();
            NullGraphicsJournal::instance().reset();
            qvWinUi::MainSystem::setBackEndFactory(RecordingWindowingSystem::create);
            qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
            system.setLibraryProbe(&probe);
            system.setRendererFactory([this](qvGraphics::RENDERING_API api) -> qvGraphics::Renderer* {
                NullGraphicsJournal::instance().record("create renderer " + std::to_string(api));
                auto failing = initializeFails.find(api);
                const bool fails = failing != initializeFails.end() && failing->second > 0;
                if (fails)
                    --failing->second;
                return new NullRenderer(api, !fails, allocatorFactory ? allocatorFactory() : nullptr);
            });
        }

        void TearDown() override
        {
            qvGraphics::MainSystem::kill();
            NullGraphicsJournal::instance().reset();
        }

        bool start(qvGraphics::RENDERING_API wanted = qvGraphics::AUTOMATIC)
        {
            // A shut-down forgets the log receiver.
            qvGraphics::LogManager::getInstanceRef().setReceiver(&log);
            qvGraphics::Configuration configuration;
            configuration.setWantedApi(wanted);
            return qvGraphics::MainSystem::getInstanceRef().initialize(configuration);
        }

        NullLibraryProbe probe;
        // Per API, how many renderers of it fail their initialize.
        std::map<qvGraphics::RENDERING_API, int> initializeFails;
        // A test back-end with more classes gives its factory here.
        std::function<qvGraphics::DataAllocator*()> allocatorFactory;
        GraphicsLogCapture log;
    };

    // The main system started on the null back-end before each test.
    class NullGraphicsTest : public NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            NullGraphicsFixture::SetUp();
            ASSERT_TRUE(start());
        }
    };
}
