/*
 * Replaces drawing with traces that a test can read. Compositor, node and target operations each
 * create the null version of the level below, so a composition built through them ends in null
 * target operations, whose renderPasses() calls render() on the passes. Passes write to the shared
 * journal, whereas the render queue keeps its calls in a vector of its own.
 */
#pragma once

// Null back-end classes of the scene and composition kinds: compositors, nodes and target operations that
// run their passes, passes that journal what they would draw, viewports and render queues that keep plain
// values, and meshes and programs whose layouts and inputs a test sets.

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/scene/Viewport.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>
#include <testSupport/nullGraphics/NullMesh.h>
#include <testSupport/nullGraphics/NullProgram.h>
#include <testSupport/nullGraphics/NullShader.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qvTestSupport
{
    // One template serves each pass kind, as render() needs only the type and name that Base
    // reports. The line has the form "render <type> <name>", so passes of the same kind are told
    // apart by name alone.
    template <class Base>
    class NullPass : public Base
    {
    public:
        void render() override
        {
            NullGraphicsJournal::instance().record("render " + textOf(qvGraphics::Pass::getDeclarationType(this->getType())) +
                                                   " " + textOf(this->getName()));
        }
    };

    using NullClearTargetsPass = NullPass<qvGraphics::ClearTargetsPass>;
    using NullComputePass = NullPass<qvGraphics::ComputePass>;
    using NullInstancingPass = NullPass<qvGraphics::InstancingPass>;
    using NullMonoMaterialPass = NullPass<qvGraphics::MonoMaterialPass>;
    using NullPostProcessPass = NullPass<qvGraphics::PostProcessPass>;
    using NullRaytracingPass = NullPass<qvGraphics::RaytracingPass>;
    using NullRenderScenePass = NullPass<qvGraphics::RenderScenePass>;

    class NullTargetOperations : public qvGraphics::TargetOperations
    {
    public:
        // Runs the passes in index order, which is therefore the order of their journal lines. No
        // pass is skipped here, and with no passes nothing happens.
        void renderPasses() override
        {
            for (unsigned int i = 0; i < getPassCount(); ++i)
                getPass(i)->render();
        }
    };

    class NullCompositorNode : public qvGraphics::CompositorNode
    {
    public:
        // Overridden so that the new entry is a NullTargetOperations; the base class's helper
        // takes it into the node and supplies the returned pointer.
        qvGraphics::TargetOperations* addOperations() override { return _appendOperations(new NullTargetOperations()); }
    };

    class NullCompositor : public qvGraphics::Compositor
    {
    public:
        // Works like addOperations() one level up: nodes added here are null nodes, which in turn
        // add null target operations.
        qvGraphics::CompositorNode* addNode() override { return _appendNode(new NullCompositorNode()); }
    };

    class NullViewport : public qvGraphics::Viewport
    {
    public:
        float getWidth() const override { return _values[0]; }
        float getHeight() const override { return _values[1]; }
        float getMinDepth() const override { return _values[2]; }
        float getMaxDepth() const override { return _values[3]; }
        float getX() const override { return _values[4]; }
        float getY() const override { return _values[5]; }
        void setWidth(float value) override { set(0, value); }
        void setHeight(float value) override { set(1, value); }
        void setMinDepth(float value) override { set(2, value); }
        void setMaxDepth(float value) override { set(3, value); }
        void setX(float value) override { set(4, value); }
        void setY(float value) override { set(5, value); }

    private:
        // All setters go through here so that none can forget the dirty flag. The flag is raised
        // even if the new value equals the old one.
        void set(int index, float value)
        {
            _values[index] = value;
            setDirtyViewport(true);
        }

        // Order: width, height, minimum depth, maximum depth, x, y. The getters and setters use
        // these positions as literals, so a reordering has to change all of them. The start value
        // is a 1x1 area at the origin with depth 0 to 1.
        float _values[6] = {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    };

    class NullRenderQueue : public qvGraphics::RenderQueue
    {
    public:
        // The shader of every render, in order (null: the levels' own).
        void render(qvGraphics::Shader* overrideShader) override { renders.push_back(overrideShader); }

        // Holds plain pointers in call order and never clears itself. A test that counts the
        // renders of one step has to clear it or remember the earlier size.
        std::vector<qvGraphics::Shader*> renders;
    };
}
