/*
 * Copies a renderer pass's settings into the record a panel shows. PassUiData::fillFromEngine
 * finds the row for the pass's kind, lets that row fill the settings variant and then derives the
 * record's type from the result. The fillFrom methods copy per kind: numbers and flags are taken
 * over as they are, while referenced objects are reduced to their names through referenceName.
 */
#include <qvEditor/compositors/passes/PassUiData.h>

#include <qvEditor/compositors/passes/PassKindTable.h>
#include <qvEditor/compositors/ReferenceName.h>

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvEditor
{
    void ClearTargetsSettings::fillFrom(const qvGraphics::ClearTargetsPass& pass)
    {
        clearColor = pass.getClearColor();
        colorTargetIndex = pass.getColorTargetIndex();
        shouldClearDepth = pass.getShouldClearDepth();
        shouldClearColor = pass.getShouldClearColor();
    }

    void ComputeSettings::fillFrom(const qvGraphics::ComputePass& pass)
    {
        shader = referenceName(pass.getShader());
        x = pass.getX();
        y = pass.getY();
        z = pass.getZ();
    }

    void InstancingSettings::fillFrom(const qvGraphics::InstancingPass& pass)
    {
        mesh = referenceName(pass.getToRender());
        shader = referenceName(pass.getShader());
        camera = referenceName(pass.getRenderCam());
        blendState = referenceName(pass.getBlendState());
        rasterState = referenceName(pass.getRasterState());
        depthStencilState = referenceName(pass.getDepthStencilState());
        instanceNumber = pass.getInstanceNumber();
    }

    void RenderSceneSettings::fillFrom(const qvGraphics::RenderScenePass& pass)
    {
        renderQueue = referenceName(pass.getRenderQueue());
        transparent = pass.isTransparentPass();
        camera = referenceName(pass.getRenderCam());
        blendState = referenceName(pass.getBlendState());
        rasterState = referenceName(pass.getRasterState());
        depthStencilState = referenceName(pass.getDepthStencilState());
    }

    void MonoMaterialSettings::fillFrom(const qvGraphics::MonoMaterialPass& pass)
    {
        // The base is named because this fillFrom hides the inherited one; an unqualified call
        // would pick this method again and recurse without end.
        RenderSceneSettings::fillFrom(pass);
        shader = referenceName(pass.getShader());
    }

    void PostProcessSettings::fillFrom(const qvGraphics::PostProcessPass& pass)
    {
        shader = referenceName(pass.getShader());
        camera = referenceName(pass.getCamera());
        blendState = referenceName(pass.getBlendState());
        backProcess = pass.getBackProcess();
    }

    void RaytracingSettings::fillFrom(const qvGraphics::RaytracingPass& pass)
    {
        renderQueue = referenceName(pass.getRq());
        raygenMissShader = referenceName(pass.getRaygenMissShader());
        width = pass.getWidth();
        height = pass.getHeight();
        depth = pass.getDepth();
        maxTraceRecursionDepth = pass.getMaxTraceRecursionDepth();
    }

    void PassUiData::fillFromEngine(const qvGraphics::Pass& pass)
    {
        // Both members are reset before the lookup, so a reused record whose new pass has no row
        // doesn't keep the old kind's settings. The name is left untouched.
        settings = std::monostate();
        type = PASS_UI_NONE;
        const PassKindRow* row = passKindRowOf(int32_t(pass.getType()));
        if (row == nullptr)
            return;
        row->fill(settings, pass);
        // Read from the variant after the fill so that type and settings agree: with
        // ComputeSettings held, the index is 2. The lookup above goes by the renderer's kind
        // number instead.
        type = int32_t(settings.index());
    }
}
