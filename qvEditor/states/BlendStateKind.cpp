/*
 * Supplies the engine side of the blend-state kind: reading a live state into the UI copy,
 * reaching the manager and loading a declaration from a path.
 */
#include <qvEditor/states/BlendStateKind.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>

namespace qvEditor
{
    // Overwrites every field, so nothing of an earlier description survives. The state must not be
    // null. Targets that are switched off are copied too, which lets the panel show their settings
    // although they are not in use.
    void BlendStateUiData::fillFromEngine(qvGraphics::BlendState* state)
    {
        name = state->getResourceName();
        alphaToCoverage = state->getAlphaToCoverage();
        independentBlend = state->getIndependentBlend();
        for (unsigned int target = 0; target < TARGETS; ++target)
        {
            enabled[target] = state->getBlendEnabled(target);
            srcBlend[target] = state->getSrcBlend(target);
            destBlend[target] = state->getDestBlend(target);
            blendOp[target] = state->getBlendOp(target);
            srcBlendAlpha[target] = state->getSrcBlendAlpha(target);
            destBlendAlpha[target] = state->getDestBlendAlpha(target);
            blendOpAlpha[target] = state->getBlendOpAlpha(target);
            writeMask[target] = state->getWriteMask(target);
        }
    }

    qvGraphics::BlendStateManager* BlendStateKind::manager() { return qvGraphics::BlendStateManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::BlendState> BlendStateKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadBlendStateDeclaration(path, true);
    }
}
