/*
 * Checks how a pass takes over the render, culling and LOD camera roles for as long as a scope
 * object lives. Each test activates a context of a known size, hands cameras to the scope, and
 * reads roles and aspect ratios back through the shared CameraManager. The context has to be
 * active before the scope is built, since its size decides the aspect ratio of the cameras that
 * follow it.
 */
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

using qvGraphics::Camera;
using qvGraphics::CameraManager;
using qvGraphics::PassCameraScope;

namespace
{
    class PassCameraScopeTest : public qvTestSupport::NullGraphicsTest
    {
    protected:
        // The 0.5 set here differs from both ratios the test contexts give, 800/600 and 300/100,
        // so a camera still at 0.5 was left alone.
        Camera* camera(const char* name, bool followsContext)
        {
            Camera* made = CameraManager::getInstanceRef().createOrRetrieve(name);
            made->setAutoUpdateOnContextSwitch(followsContext);
            made->setAspectRatio(0.5f);
            return made;
        }

        static void activate(int width, int height)
        {
            qvGraphics::RenderContextManager& contexts = qvGraphics::RenderContextManager::getInstanceRef();
            contexts.activateContext(contexts.createRenderContext(qvGraphics::RenderContextDescriptor(width, height, true, false)));
        }
    };

    TEST_F(PassCameraScopeTest, SetCamerasTakeTheirRolesWhileThePassDrawsThenTheContextCameraComesBack)
    {
        activate(800, 600);
        CameraManager& cameras = CameraManager::getInstanceRef();
        Camera* context = cameras.getActiveContextCam();
        ASSERT_NE(context, nullptr);
        Camera* render = camera("render", true);
        Camera* culling = camera("culling", true);
        Camera* fixed = camera("fixed", false);
        Camera* other = camera("other", false);
        // With a fourth camera in all three roles, a role that was never touched can be told from
        // one handed to the context camera.
        cameras.setActiveRenderCam(other);
        cameras.setActiveCullingCam(other);
        cameras.setActiveLodCam(other);

        struct Case
        {
            Camera* render;
            Camera* culling;
            Camera* lod;
        };
        for (const Case& pass : {Case{render, nullptr, nullptr}, Case{render, render, render}, Case{nullptr, culling, fixed},
                                 Case{fixed, culling, nullptr}})
        {
            {
                PassCameraScope scope(pass.render, pass.culling, pass.lod);
                // A role the pass leaves unset keeps whoever held it.
                EXPECT_EQ(cameras.getActiveRenderCam(), pass.render != nullptr ? pass.render : other);
                EXPECT_EQ(cameras.getActiveCullingCam(), pass.culling != nullptr ? pass.culling : other);
                EXPECT_EQ(cameras.getActiveLodCam(), pass.lod != nullptr ? pass.lod : other);
            }
            // Ending the scope does not bring back the previous holder: a role the pass had set
            // goes to the context camera. After the first case the render role holds context,
            // while culling and LOD still hold other.
            EXPECT_EQ(cameras.getActiveRenderCam(), pass.render != nullptr ? context : other);
            EXPECT_EQ(cameras.getActiveCullingCam(), pass.culling != nullptr ? context : other);
            EXPECT_EQ(cameras.getActiveLodCam(), pass.lod != nullptr ? context : other);
            cameras.setActiveRenderCam(other);
            cameras.setActiveCullingCam(other);
            cameras.setActiveLodCam(other);
        }
        // Cameras following the context took its shape; the others kept theirs.
        EXPECT_FLOAT_EQ(render->getAspectRatio(), 800.0f / 600.0f);
        EXPECT_FLOAT_EQ(culling->getAspectRatio(), 800.0f / 600.0f);
        EXPECT_FLOAT_EQ(fixed->getAspectRatio(), 0.5f);
    }

    TEST_F(PassCameraScopeTest, AContextWithoutWidthOrHeightLeavesTheAspectAlone)
    {
        Camera* render = camera("render", true);
        for (auto size : {std::pair<int, int>(0, 600), std::pair<int, int>(800, 0)})
        {
            activate(size.first, size.second);
            PassCameraScope scope(render, render, nullptr);
            EXPECT_FLOAT_EQ(render->getAspectRatio(), 0.5f) << size.first << "x" << size.second;
        }
        activate(300, 100);
        // The same camera does change once both sizes are positive, 300 / 100 = 3, and holding the
        // culling role alone is enough.
        PassCameraScope scope(nullptr, render, nullptr);
        EXPECT_FLOAT_EQ(render->getAspectRatio(), 3.0f);
    }
}
