#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <vector>

namespace qvGraphics
{
    class ClearTargetsPass;
    class ComputePass;
    class InstancingPass;
    class MonoMaterialPass;
    class Pass;
    class PostProcessPass;
    class RaytracingPass;
    class RenderScenePass;
    class Texture;
    class Viewport;

    // Colour targets, a depth target and an optional viewport, with the ordered passes that draw into them.
    // Each back-end derives a class that keeps its views in step with the colour targets and renders.
    class QV_GRAPHICS_API TargetOperations : public qvExport::Exportable
    {
    public:
        static constexpr unsigned int APPEND = 0xFFFFFFFFu;

        TargetOperations(const TargetOperations&) = delete;
        TargetOperations& operator=(const TargetOperations&) = delete;
        ~TargetOperations() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        // Each replaces the pass at the index, or appends past the end.
        virtual ClearTargetsPass* addClearTargetsPass(unsigned int index);
        virtual ComputePass* addComputePass(unsigned int index);
        virtual InstancingPass* addInstancingPass(unsigned int index);
        virtual MonoMaterialPass* addMonoMaterialPass(unsigned int index);
        virtual PostProcessPass* addPostProcessPass(unsigned int index);
        virtual RaytracingPass* addRaytracingPass(unsigned int index);
        virtual RenderScenePass* addRenderScenePass(unsigned int index);
        virtual void deletePass(unsigned int index);
        virtual void changePassOrder(unsigned int a, unsigned int b);

        virtual void setColorTarget(const TargetDescriptor& target, unsigned int index);
        virtual void addColorTarget(const TargetDescriptor& target);
        virtual void changeColorTargetOrder(unsigned int a, unsigned int b);
        virtual void removeColorTarget(unsigned int index);
        virtual void setDepthTarget(Texture* texture);
        // The back-buffer entry is inserted at the index (appended past the end), or moved there when the
        // operations are bound to the back buffer already.
        virtual void setToBackBuffer(bool toBackBuffer, unsigned int index);
        virtual void setToChainDepthBuffer(bool toChainDepthBuffer) { m_toChainDepthBuffer = toChainDepthBuffer; }
        virtual void setOverloadedViewport(Viewport* viewport) { m_overloadedViewport = viewport; }
        virtual void renderPasses() = 0;

        unsigned int getPassCount() const { return static_cast<unsigned int>(m_passes.size()); }
        Pass* getPass(unsigned int index) const { return index < m_passes.size() ? m_passes[index] : nullptr; }

        unsigned int getColorTargetCount() const { return m_colorTargetCount; }
        // The back-buffer entry gives the active context's back buffer (null without an active context).
        Texture* getColorTarget(unsigned int index) const;
        const TargetDescriptor* getColorTargetDescriptor(unsigned int index) const
        {
            return index < m_colorTargets.size() ? &m_colorTargets[index] : nullptr;
        }
        int getColorTargetRenderIndex(unsigned int index) const;
        bool isToBackBuffer() const { return m_toBackBuffer; }
        unsigned int getBackBufferViewIndex() const { return m_backBufferViewIndex; }
        // The active context's depth buffer when bound to the chain's.
        Texture* getDepthTarget() const;
        bool isToChainDepthBuffer() const { return m_toChainDepthBuffer; }
        Viewport* getOverloadedViewport() const { return m_overloadedViewport; }
        // The size of the texture the operations draw into, at its mip level: the first colour entry's, or the
        // depth target's when there is no colour entry. False when the first entry is the back buffer (the render
        // context's viewport has its size) or there is no texture; the back-ends then keep the context's viewport.
        bool getTargetSize(unsigned int& width, unsigned int& height) const;

        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }

        void processColorTargetObjectNode(qvExport::Node* entry);
        void processPassObjectNode(qvExport::Node* entry);

        // An object being destroyed: no pass, target or viewport of these operations keeps it.
        void forgetObject(const void* object);

    protected:
        TargetOperations() = default;

        // Kept by the back-end: the viewport that was active before the override, restored afterwards.
        Viewport* m_savedViewport = nullptr;

    private:
        template <class T>
        T* _placePass(T* pass, unsigned int index);

        qvMemory::String m_name;
        std::vector<Pass*> m_passes;
        std::vector<TargetDescriptor> m_colorTargets;
        Texture* m_depthTarget = nullptr;
        Viewport* m_overloadedViewport = nullptr;
        unsigned int m_colorTargetCount = 0;
        unsigned int m_backBufferViewIndex = 0;
        bool m_toBackBuffer = false;
        bool m_toChainDepthBuffer = false;
    };
}
