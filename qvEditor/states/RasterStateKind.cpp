/*
 * Copies an engine raster state into the editor's description through the object's getters, and
 * connects the kind to the engine's raster-state manager and declaration loader.
 */
#include <qvEditor/states/RasterStateKind.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    // Assigns every member, so nothing from an earlier state survives in a reused description; a
    // member added to the struct needs its line here too.
    void RasterStateUiData::fillFromEngine(qvGraphics::RasterState* state)
    {
        name = state->getResourceName();
        fillMode = state->getFillMode();
        cullMode = state->getCullMode();
        depthBias = state->getDepthBias();
        depthBiasClamp = state->getDepthBiasClamp();
        slopeScaledDepthBias = state->getSlopeScaledDepthBias();
        frontCounterClockwise = state->getFrontCounterClockwise();
        depthClip = state->getDepthClip();
        scissor = state->getScissor();
        multiSample = state->getMultiSample();
        antiAliasedLine = state->getAntiAliasedLine();
    }

    qvGraphics::RasterStateManager* RasterStateKind::manager() { return qvGraphics::RasterStateManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::RasterState> RasterStateKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadRasterStateDeclaration(path, true);
    }
}
